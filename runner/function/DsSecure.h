// Machine-bound map files: the signature of a machine identifier, and the
// four secure map built-ins.
#pragma once

// The signature for the given machine identifier (engine-allocator block of
// 80 characters and a zero). DsMap_BuildSecureSignature uses this machine's.
char* DsSecure_SignatureFor(const char* machineId);
// This machine's identifier: the first line of /etc/machine-id, or "NOT
// SUPPORTED" when it cannot be read. Valid until the next call.
const char* DsSecure_MachineId();

void DsSecure_RegisterBuiltins();
// Puts the secure map files over the save area (paths) and the buffer table.
void DsSecure_InstallRunnerIo();
