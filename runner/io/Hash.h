// The hash and Base64 built-ins of game code: MD5 and SHA-1 of texts (their
// UTF-8 bytes or their 16-bit units) and of files, and Base64 of texts.
#pragma once

// Registers md5_string_utf8, md5_string_unicode, md5_file, sha1_string_utf8,
// sha1_string_unicode, sha1_file, base64_encode and base64_decode (the
// "Misc.." group).
void Hash_RegisterBuiltins();
