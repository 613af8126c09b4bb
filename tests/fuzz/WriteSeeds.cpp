// Writes the seeds of the fuzz targets into <folder>/<target>/: small inputs
// made by the runner's, the package builder's and the tests' own writers.
//   fuzz_write_seeds tests/fuzz/seeds
#include <bzlib.h>
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "demo/DemoPackage.h"
#include "runner/base/Base64.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Save.h"
#include "runner/input/IO_Main.h"
#include "runner/input/InputRecorder.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/BufferValue.h"
#include "runner/io/HighScore.h"
#include "runner/io/IniFile.h"
#include "runner/io/SaveArea.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Object.h"
#include "runner/net/Rollback.h"
#include "runner/net/Rollback_State.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/sequence/AnimCurve.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/debug/ExtensionChunk.h"
#include "tests/input/InputReset.h"
#include "tests/io/ZipTestArchive.h"
#include "tests/sprite/ImageFixtures.h"
#include "tests/sprite/VideoFixtures.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Font.h"
#include "tools/pack/Chunks_Language.h"
#include "tools/pack/Chunks_Particle.h"
#include "tools/pack/Chunks_Path.h"
#include "tools/pack/Chunks_Sequence.h"
#include "tools/pack/Chunks_Shader.h"
#include "tools/pack/Chunks_Sound.h"
#include "tools/pack/Chunks_Sprite.h"
#include "tools/pack/Chunks_UILayer.h"
#include "tools/pack/Chunks_Tags.h"
#include "tools/pack/Chunks_Texture.h"
#include "tools/pack/Chunks_Timeline.h"
#include "tools/pack/Pack.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Both Put and ReadSeed resolve their paths below this folder, so main has to set it before the
// first group runs. It is written once and stays the same until the process ends.
std::filesystem::path g_folder;

// The seed writer's own file, whose ELF header seeds the inspection.
const char* argv0 = "";

// Makes the target's folder when it is missing and replaces a file of the same name whole, so a
// second run renews the seeds in place. Seeds stored under other names, such as ones added by
// hand, are left as they are.
void Put(const char* target, const char* name, const Bytes& bytes) {
    std::filesystem::path dir = g_folder / target;
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A seed already in the folder (kept in the repository), empty when missing.
Bytes ReadSeed(const char* target, const char* name) {
    // A stream that could not be opened gives an iterator equal to the end iterator at once, so
    // the vector is built from an empty range and no error is raised. The caller has to accept an
    // empty result.
    std::ifstream in(g_folder / target / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The length comes from the string and not from a terminator, so texts that hold NUL bytes reach
// the file whole.
void Put(const char* target, const char* name, const std::string& text) { Put(target, name, Bytes(text.begin(), text.end())); }
// Puts one byte in front, where a target that picks its case with TakeSelector reads it. Calls can
// be nested, and the outermost byte then comes first: With(1, With(0, x)) gives 1, 0, then x.
Bytes With(uint8_t selector, const Bytes& bytes) {
    Bytes out{selector};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}
Bytes With(uint8_t selector, const std::string& text) { return With(selector, Bytes(text.begin(), text.end())); }

// Reads back a file that the runner has just written under a plain name. The runner puts such
// files into its save area, so the save area's prefix has to be added here to find the same file.
Bytes ReadSaveFile(const char* name) {
    std::ifstream in(Save_GetPrePend() + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes usedSize bytes and not the allocated size, because a growing buffer may have spare room
// behind its content. The result is a copy, so it outlives a later FreeRunState. The index must
// belong to a live buffer, since the pointer is used without a test.
Bytes BufferBytes(int32_t index) {
    IBuffer* b = Buffer_GetByIndex(index);
    return Bytes(b->data, b->data + b->usedSize);
}

// The text a built-in gives.
std::string CallText(const char* name, std::initializer_list<RValue> args) {
    // The elements of an initializer list are const, while the built-in takes pointers to
    // changeable values, so the arguments are copied first. The pointers are collected once the
    // vector is complete, as a vector that still grew could move its elements and leave them
    // dangling.
    std::vector<RValue> values(args);
    std::vector<RValue*> pointers;
    for (RValue& v : values) pointers.push_back(&v);
    int32_t id = -1;
    Function_FindIdByName(name, &id);
    RValue result{};
    // The result starts as undefined, so a built-in that sets nothing leads to the empty text
    // below, and Value_Free gets a value in a known state.
    Value_InitUndefined(&result);
    Builtin_CallByIndex(nullptr, nullptr, &result, int(values.size()), id, pointers.data());
    // The text is copied into a std::string before the result is freed, because the pointer from
    // Value_GetText leads into the value's own storage. The arguments are freed after that: this
    // function takes them over, as fuzz::Call does.
    std::string text = result.kind == VALUE_STRING ? Value_GetText(&result) : "";
    Value_Free(&result);
    for (RValue& v : values) Value_Free(&v);
    return text;
}

// Gives width * height RGBA pixels with differing colours and two alpha levels: even pixels get
// 128 and odd ones 255. Red rises by 40 a pixel and wraps at 256, so pixel 5 has 200 and pixel 7
// would have 24.
Bytes Pixels(int width, int height) {
    Bytes rgba;
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {uint8_t(i * 40), 90, uint8_t(200 - i), uint8_t(i % 2 ? 255 : 128)});
    return rgba;
}

// Appends the value with its low byte first, whatever the byte order of the machine: 16 becomes 10
// 00 00 00 in hex.
void U32(Bytes* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back(uint8_t(v >> (8 * i)));
}

// "fioq" blocks: magic, u16 width and height, a u32 word, then the stream.
Bytes Qoi(const char* magic, uint32_t word, const Bytes& stream) {
    // The magic must have at least four characters. Exactly four are copied, without the
    // terminator, and the size that follows is fixed at 2 by 2, each number as two bytes with the
    // low one first.
    Bytes b(magic, magic + 4);
    b.insert(b.end(), {2, 0, 2, 0});
    U32(&b, word);
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
}

Bytes Bzip2(const Bytes& bytes) {
    // Packed data can be longer than a very short input, since bzip2 adds headers and checksums,
    // hence the 1024 spare bytes. packedSize goes in as the room available and comes back as the
    // length written, to which the vector is then cut.
    Bytes packed(bytes.size() + 1024);
    unsigned packedSize = unsigned(packed.size());
    BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(packed.data()), &packedSize,
                             const_cast<char*>(reinterpret_cast<const char*>(bytes.data())), unsigned(bytes.size()), 9, 0,
                             0);
    packed.resize(packedSize);
    return packed;
}

void ImageSeeds() {
    const Bytes png = pack::EncodePng(3, 2, Pixels(3, 2).data());
    Put("fuzz_png", "rgba3x2.png", png);
    // Base64 makes four characters of every three bytes, so twice the size plus 8 has room for the
    // text and its terminator. Going through c_str() below cuts the string at that terminator;
    // otherwise the unused zero bytes would end up in the seed.
    std::string pngText(png.size() * 2 + 8, '\0');
    Base64_Encode(png.data(), png.size(), pngText.data(), pngText.size());
    Put("fuzz_sprite_data_uri", "png", "data:image/png;base64," + std::string(pngText.c_str()));
    // This text ends where the comma and the data would follow, so the reader meets an address
    // that has a header and no payload.
    Put("fuzz_sprite_data_uri", "no_comma", std::string("data:image/png;base64"));
    imgtest::GifSpec gif;
    gif.width = 3;
    gif.height = 2;
    gif.colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Six indices for 3 by 2 pixels, row by row: 0 1 2, then 2 1 0. With colour 2 transparent, the
    // top right and the bottom left pixel are see-through.
    gif.indices = {0, 1, 2, 2, 1, 0};
    gif.graphicControl = {1, 0, 0, 2};  // colour 2 transparent
    Put("fuzz_gif", "transparent3x2.gif", imgtest::MakeGif(gif));
    Bytes samples;
    // 8 * 8 pixels of three samples make 192 values. They rise in steps of 5 and wrap past 255, so
    // sample 51 is 255 and sample 52 is 4, which gives the picture both slopes and hard edges.
    for (int i = 0; i < 8 * 8 * 3; ++i) samples.push_back(uint8_t(i * 5));
    Put("fuzz_jpeg", "rgb8x8.jpg", imgtest::MakeJpeg(8, 8, 3, samples));
    const Bytes dds = imgtest::MakeDds(4, 4, 1, "DXT5", 0, 16);
    Put("fuzz_dds", "dxt5.dds", dds);
    Put("fuzz_dds", "dx10.dds", imgtest::MakeDds(4, 4, 1, "DX10", 98, 16));
    const Bytes stream = {0xFE, 10, 20, 30, 0x41, 0xFF, 1, 2, 3, 4};
    Put("fuzz_texture_block", "fioq", With(0, Qoi("fioq", 0, stream)));
    // The same stream as in the seed before, packed with bzip2. The word in the header carries the
    // unpacked length, 10 here, where the plain form has 0.
    Put("fuzz_texture_block", "2zoq", With(1, Qoi("2zoq", uint32_t(stream.size()), Bzip2(stream))));
    // A raw block is its four-letter magic, three 32-bit words (width 2, height 1 and a 0) and
    // then the pixels: 16 bytes of header and 2 * 4 bytes of RGBA, 24 in all.
    Bytes raw = {'R', 'A', 'W', ' '};
    U32(&raw, 2);
    U32(&raw, 1);
    U32(&raw, 0);
    const Bytes pixels = Pixels(2, 1);
    raw.insert(raw.end(), pixels.begin(), pixels.end());
    Put("fuzz_texture_block", "raw", With(0, raw));
    Put("fuzz_texture_block", "png", With(1, png));
    Put("fuzz_texture_block", "dds", With(0, dds));
    // A BC7 block (mode 6) and an ASTC 4x4 block (one partition, luminance),
    // in a DDS page and an ASTC file, and alone for the block decoders.
    const Bytes bc7 = {0xC0, 0x3F, 0x00, 0xF0, 0x07, 0x02, 0xFF, 0xFF,
                       0x11, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    const Bytes astc = {0x42, 0x00, 0x00, 0xFE, 0x01, 0x00, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0x27, 0x27, 0x27, 0x27};
    // The last argument is 0 here, where the DX10 page above passes 16: the 16 bytes of the real
    // block are appended by hand instead, so the page decodes to the same block that the block
    // decoder gets alone.
    Bytes bc7Dds = imgtest::MakeDds(4, 4, 1, "DX10", 98, 0);
    bc7Dds.insert(bc7Dds.end(), bc7.begin(), bc7.end());
    Put("fuzz_texture_block", "bc7.dds", With(0, bc7Dds));
    // The 16-byte header of an ASTC file: four magic bytes, the block size 4 by 4 by 1, then the
    // picture size 4, 4, 1 as three-byte numbers with the low byte first. A picture of 4 by 4
    // needs exactly one block, which is appended next.
    Bytes astcFile = {0x13, 0xAB, 0xA1, 0x5C, 4, 4, 1, 4, 0, 0, 4, 0, 0, 1, 0, 0};
    astcFile.insert(astcFile.end(), astc.begin(), astc.end());
    Put("fuzz_texture_block", "astc", With(0, astcFile));
    Put("fuzz_texture_block", "bc7_block", With(2, bc7));
    // The footprint byte stands between the selector and the block, so this seed is 3, 0 and then
    // 16 bytes of block. The BC7 seed above has no such byte, and its block follows the selector
    // directly.
    Bytes astcBlock{0};  // footprint 4x4
    astcBlock.insert(astcBlock.end(), astc.begin(), astc.end());
    Put("fuzz_texture_block", "astc_block", With(3, astcBlock));
    // Page files hold the block alone; each kind has its own decoder.
    Put("fuzz_texture_file", "png", png);
    Put("fuzz_texture_file", "fioq", Qoi("fioq", 0, stream));
    Put("fuzz_texture_file", "2zoq", Qoi("2zoq", uint32_t(stream.size()), Bzip2(stream)));
    Put("fuzz_texture_file", "gif", imgtest::MakeGif(gif));
    Put("fuzz_texture_file", "jpeg", imgtest::MakeJpeg(8, 8, 3, samples));
    Put("fuzz_texture_file", "dds", dds);
    Put("fuzz_splash", "splash.png", png);
}

void TextSeeds() {
    const char* text = "Seeds, made by the writers.";
    // The text has 27 bytes, which become 36 characters and a terminator, so 128 leaves ample
    // room. A longer text needs 4 characters for every 3 bytes begun, plus one.
    char encoded[128];
    Base64_Encode(reinterpret_cast<const uint8_t*>(text), strlen(text), encoded, sizeof encoded);
    Put("fuzz_base64", "text", std::string(encoded));

    // The map gets a text, a number and a list, so the JSON holds one of each. ds_map_add_list
    // marks its entry as a nested list; a plain ds_map_add would store the list's number and the
    // JSON would have no array.
    const double map = fuzz::Call("ds_map_create", {});
    fuzz::Call("ds_map_add", {fuzz::Real(map), fuzz::String("name"), fuzz::String("seed")});
    fuzz::Call("ds_map_add", {fuzz::Real(map), fuzz::String("count"), fuzz::Real(3.5)});
    const double list = fuzz::Call("ds_list_create", {});
    fuzz::Call("ds_list_add", {fuzz::Real(list), fuzz::Real(1), fuzz::String("two")});
    fuzz::Call("ds_map_add_list", {fuzz::Real(map), fuzz::String("list"), fuzz::Real(list)});
    Put("fuzz_json", "map.json", CallText("json_encode", {fuzz::Real(map)}));
    // The handwritten object after the line break adds what the map does not have: an object
    // inside an array, true, null and a negative number with an exponent.
    Put("fuzz_json", "nested.json",
        CallText("json_stringify", {fuzz::String("")}) + "\n" +
            std::string("{\"a\":[1,2.5,\"x\",{\"b\":true,\"c\":null}],\"d\":-1e3}"));

    // The order matters twice: it must match ids below, and a kind's position becomes the selector
    // byte of its seed. The word also forms the built-in's name, so position 2 calls ds_grid_write
    // on grid and stores the text behind a byte 2 in the file grid.
    const char* kinds[] = {"map", "list", "grid", "queue", "stack", "priority"};
    const double grid = fuzz::Call("ds_grid_create", {fuzz::Real(2), fuzz::Real(2)});
    fuzz::Call("ds_grid_set", {fuzz::Real(grid), fuzz::Real(1), fuzz::Real(0), fuzz::String("cell")});
    const double queue = fuzz::Call("ds_queue_create", {});
    fuzz::Call("ds_queue_enqueue", {fuzz::Real(queue), fuzz::Real(4), fuzz::String("q")});
    const double stack = fuzz::Call("ds_stack_create", {});
    fuzz::Call("ds_stack_push", {fuzz::Real(stack), fuzz::Real(5)});
    const double priority = fuzz::Call("ds_priority_create", {});
    fuzz::Call("ds_priority_add", {fuzz::Real(priority), fuzz::String("p"), fuzz::Real(2)});
    const double ids[] = {map, list, grid, queue, stack, priority};
    for (int i = 0; i < 6; ++i) {
        std::string written = CallText((std::string("ds_") + kinds[i] + "_write").c_str(), {fuzz::Real(ids[i])});
        Put("fuzz_ds_read", kinds[i], With(uint8_t(i), written));
    }

    IniFile* ini = IniFile_CreateEmpty();
    // The key named key occurs in both sections with different values, so a reader that mixed up
    // the sections would show it. This value also carries its own quotation marks and a space
    // between them.
    IniFile_SetValue(ini, "section", "key", "\"a value\"");
    IniFile_SetValue(ini, "section", "number", "12.5");
    IniFile_SetValue(ini, "other", "key", "x");
    Put("fuzz_ini", "two_sections.ini", IniFile_Serialise(ini));
    IniFile_Destroy(ini);

    // Forms a number parser has to tell apart: a fraction, leading blanks with an exponent,
    // hexadecimal, a comma for the point, a word, and text with a two-byte UTF-8 character and a
    // percent sign. The selectors go up in steps of three, from 0 to 15.
    const char* numbers[] = {"12.5", "  -3e4", "0x1F", "1,5", "true", "caf\xC3\xA9 %d 12"};
    for (int i = 0; i < 6; ++i) Put("fuzz_string_parse", ("text" + std::to_string(i)).c_str(), With(uint8_t(i * 3), numbers[i]));
    // The first row's name holds a comma inside quotes, so it is one cell. In the second row, a
    // doubled quote inside quotes stands for a single one, so the last cell reads 3 followed by a
    // quotation mark.
    Put("fuzz_csv", "table.csv", std::string("name,score\n\"Ann, B\",12\nCid,\"3\"\"\"\n"));
    fuzz::FreeRunState();
}

void BufferSeeds() {
    // The buffer starts with 8 bytes and has to grow: the five values take 1, 2, 8, 5 (four
    // letters and a terminator) and 8 bytes, 24 together. Alignment 1 keeps padding out from
    // between them.
    const int32_t index = Buffer_Create(8, eBuffer_Grow, 1);
    fuzz::Call("buffer_write", {fuzz::Real(index), fuzz::Real(eBuffer_U8), fuzz::Real(200)});
    fuzz::Call("buffer_write", {fuzz::Real(index), fuzz::Real(eBuffer_S16), fuzz::Real(-300)});
    fuzz::Call("buffer_write", {fuzz::Real(index), fuzz::Real(9), fuzz::Real(3.25)});  // f64
    fuzz::Call("buffer_write", {fuzz::Real(index), fuzz::Real(11), fuzz::String("text")});  // string
    fuzz::Call("buffer_write", {fuzz::Real(index), fuzz::Real(12), fuzz::Real(1e12)});  // u64
    const Bytes written = BufferBytes(index);
    // The nested calls put their bytes in front in reading order, so the file starts 1, 0, 3, 8,
    // 10, 11, 12, 100, 230 and the buffer's content comes after these nine.
    Put("fuzz_buffer_read", "grow", With(1, With(0, With(3, With(8, With(10, With(11, With(12, With(100, With(230, written))))))))));
    fuzz::Call("buffer_save", {fuzz::Real(index), fuzz::String("saved.bin")});
    Put("fuzz_buffer_load", "saved.bin", ReadSaveFile("saved.bin"));
    // buffer_compress leaves its input alone and gives the index of a new buffer as a number,
    // hence the cast before its bytes are fetched. The size passed is the count of bytes written,
    // not the buffer's room.
    const double packed = fuzz::Call("buffer_compress", {fuzz::Real(index), fuzz::Real(0), fuzz::Real(double(written.size()))});
    Put("fuzz_zlib", "compressed", BufferBytes(int32_t(packed)));
    // 1024 equal bytes pack into very few, so unpacking this seed yields far more than it takes
    // in, and the output has to grow well beyond the input's size. The function is run on the
    // spot, which keeps its names out of the rest.
    Put("fuzz_zlib", "compressed_zeros", [] {
        const int32_t zeros = Buffer_Create(1, eBuffer_Grow, 1);
        for (int i = 0; i < 1024; ++i) fuzz::Call("buffer_write", {fuzz::Real(zeros), fuzz::Real(eBuffer_U8), fuzz::Real(0)});
        const double z = fuzz::Call("buffer_compress", {fuzz::Real(zeros), fuzz::Real(0), fuzz::Real(1024)});
        return BufferBytes(int32_t(z));
    }());

    const double map = fuzz::Call("ds_map_create", {});
    fuzz::Call("ds_map_add", {fuzz::Real(map), fuzz::String("key"), fuzz::String("secret")});
    fuzz::Call("ds_map_secure_save", {fuzz::Real(map), fuzz::String("secure.dat")});
    Put("fuzz_secure_map", "map.dat", ReadSaveFile("secure.dat"));

    // The table is reset first, so the file holds these two entries and nothing from before.
    // Highscore_Save takes no name: the file is found under hiscore.dat in the save area.
    Highscore_Reset();
    Highscore_Add("Ann", 300);
    Highscore_Add("Bo", 20);
    Highscore_Save();
    Put("fuzz_highscore", "hiscore.dat", ReadSaveFile("hiscore.dat"));

    // The recorder's state belongs to the process, not to a handle. The reset here makes the
    // recording begin with the first of the three frames, and the one after the save keeps the
    // recorder from running on into the later groups.
    inputtest::ResetInputRecorder();
    InputRecorder_StartRecording(kRecordMouse0 | kRecordKeyboard);
    for (int i = 0; i < 3; ++i) InputRecorder_RecordFrame();
    InputRecorder_Save("input.rec");
    inputtest::ResetInputRecorder();
    Put("fuzz_input_recording", "three_frames.rec", ReadSaveFile("input.rec"));

    // The legacy input file: two frames, a key held and a character typed,
    // then the key released with the mouse moved.
    const std::string legacy = Save_GetPrePend() + "legacy.inp";
    // Each IO_Poll ends a frame, so the events have to be raised before the poll whose frame they
    // belong to: the key, the character and the mouse button go into the first frame, the release
    // and the move into the second.
    IO_Init(legacy.c_str(), true, false);
    IO_OnKeyDown('A', 0, false);
    IO_OnChar('q');
    IO_OnMouseButtonDown(1, 12, 34);
    IO_Poll();
    IO_OnKeyUp('A', 0);
    IO_OnMouseMove(56, 78);
    IO_Poll();
    // The file is read back after the shutdown, when input is no longer being written to it.
    // Starting again without a file name gives the later groups working input that does not touch
    // legacy.inp.
    IO_Shutdown();
    IO_Init(nullptr, false, false);
    Put("fuzz_input_legacy", "two_frames.inp", ReadSaveFile("legacy.inp"));

    std::string zip = ziptest::Build({{"a.txt", "alpha alpha alpha", true}, {"dir/b.txt", "beta", false}});
    Put("fuzz_zip", "two_entries.zip", zip);
    // Names and links that point out of the folder: the extraction refuses them.
    ziptest::Entry escape{"../escape.txt", "out", false};
    ziptest::Entry link{"link", "/etc", false};
    // The upper byte 3 names Unix as the system that made the entry, and the upper 16 bits of the
    // attributes then hold a Unix file mode. Octal 0120777 is a symbolic link with every
    // permission, whose target is the entry's content, /etc.
    link.madeBy = 3 << 8;
    link.attributes = 0120777u << 16;
    Put("fuzz_zip", "escaping.zip", ziptest::Build({escape, link}));
    fuzz::FreeRunState();
}

void PackageSeeds() {
    Put("fuzz_package", "demo.win", demo::BuildPackage());

    pack::Builder b;
    pack::GeneralInfo general;
    general.roomOrder = {0};
    pack::WriteGeneral(b, general);
    pack::WriteCode(b, {"kwl_Timeline_tl_0"});
    pack::PathInfo path;
    path.name = "pWalk";
    path.points = {{0, 0, 100}, {10, 5, 50}, {20, 0, 100}};
    pack::WritePaths(b, {path});
    pack::TimelineInfo timeline;
    timeline.name = "tl";
    // The first moment, at step 0, refers to code entry 0, the one entry written above. The
    // second, at step 5, has -1, which is no index into that table, so the loader also meets a
    // moment without code.
    timeline.moments = {{0, 0}, {5, -1}};
    pack::WriteTimelines(b, {timeline});
    pack::TexturePageEntryInfo entry;
    // All three sizes equal the page's 3 by 2, so the entry covers the page without scaling or
    // trimming. The later packages reuse entry and page together; a change to one needs the same
    // change to the other.
    entry.sourceWidth = entry.targetWidth = entry.boundingWidth = 3;
    entry.sourceHeight = entry.targetHeight = entry.boundingHeight = 2;
    pack::WriteTexturePageEntries(b, {entry});
    pack::TexturePageInfo page;
    page.width = 3;
    page.height = 2;
    page.image = pack::EncodePng(3, 2, Pixels(3, 2).data());
    pack::WriteTexturePages(b, {page});
    pack::OptionsInfo options;
    options.constants = {{"@@SEED", "1"}};
    pack::WriteOptions(b, options);
    Put("fuzz_package", "paths_timelines_pages.win", b.Build());

    pack::Builder c;
    pack::WriteGeneral(c, general);
    pack::WriteCode(c, {"kwl_Timeline_tl_0"});
    pack::VariablesInfo variables;
    variables.variables = {{"hp", -1, -1, 0, {}}};
    pack::WriteVariables(c, variables);
    pack::WriteFunctions(c, {{"abs", 0, {}}});
    pack::WriteScripts(c, {{"scr_seed", 0, false}, {"", 0, true}});
    // Sprites refer to page entries by position in the file, so the list has to be written first:
    // it gives one label for each entry, and the frames below take entries[0]. A label belongs to
    // its builder, which is why the font package further down writes its own list.
    const std::vector<pack::Label> entries = pack::WriteTexturePageEntryList(c, {entry});
    pack::WriteTexturePages(c, {page});
    pack::TextureGroupSpec group;
    group.name = "Default";
    group.pages = {0};
    pack::WriteTextureGroups(c, {group});
    pack::WriteEmbeddedImages(c, {{"seed_image", entry}});
    pack::SpriteInfo sprite;
    sprite.name = "sSeed";
    sprite.width = 3;
    sprite.height = 2;
    // The edges of the box count as inside, so a sprite 3 wide and 2 high ends at 2 and 1. The
    // mask rows below must have the same size: two rows of three cells.
    sprite.bboxRight = 2;
    sprite.bboxBottom = 1;
    sprite.frames = {entries[0]};
    sprite.masks = {pack::MaskFromRows({"#.#", ".#."})};
    // A sprite carrying its own sequence: frames keys and a message key.
    pack::SpriteInfo timed = sprite;
    timed.name = "sSeedTimed";
    timed.masks.clear();
    timed.hasSequence = true;
    timed.sequence.name = "sSeedTimed";
    timed.sequence.length = 4;
    pack::SeqTrackInfo frames;
    frames.typeName = "GMSpriteFramesTrack";
    frames.name = "frames";
    pack::SeqKeyframeInfo key;
    key.channels = {pack::SeqKeyInfo{{pack::SeqWord::I(0), pack::SeqWord::I(0)}, false, {}}};
    frames.keyframes = {key};
    timed.sequence.tracks = {frames};
    pack::SeqKeyframeInfo message;
    message.time = 1;
    message.channels = {pack::SeqKeyInfo{{pack::SeqWord::I(0), pack::SeqWord::I(1), pack::SeqWord::S("tick")}, false, {}}};
    timed.sequence.messages = {message};
    pack::WriteSprites(c, {sprite, timed});
    Put("fuzz_package", "scripts_groups_sprites.win", c.Build());

    pack::Builder f;
    pack::WriteGeneral(f, general);
    pack::WriteCode(f, {});
    const std::vector<pack::Label> fontEntries = pack::WriteTexturePageEntryList(f, {entry});
    pack::WriteTexturePages(f, {page});
    pack::FontInfo font;
    font.name = "fSeed";
    font.typeface = "Seed Sans";
    // Matches the highest glyph below, 66. The two glyphs lie side by side in the 3 by 2 entry: 65
    // takes column 0, 66 takes the two columns after it, so neither reaches past the edge. Glyph
    // 66 also has a kerning pair with 65.
    font.last = 66;
    font.entry = fontEntries[0];
    font.glyphs = {{65, 0, 0, 1, 2, 1, 0, 0, {}}, {66, 1, 0, 2, 2, 2, 0, 0, {{65, -1}}}};
    pack::WriteFonts(f, {font}, 17);
    // The texts are matched to the names by position, so there must be as many as there are names
    // in the call below: greeting is Hello, and farewell has no text in this language.
    pack::LanguageInfo english{"English", "GB", {std::string("Hello"), std::nullopt}};
    pack::WriteLanguages(f, {"greeting", "farewell"}, {english});
    // Two tags are declared and the single asset listed carries just seed, so first is a tag that
    // no asset uses.
    pack::WriteTags(f, {"seed", "first"}, {{pack::AssetKey(2, 0), {"seed"}}});
    Put("fuzz_package", "fonts_languages_tags.win", f.Build());

    // A shader with a uniform block, and one whose entry holds only the build
    // tool's error.
    pack::Builder h;
    pack::WriteGeneral(h, general);
    pack::WriteCode(h, {});
    pack::ShaderInfo tint;
    tint.name = "shTint";
    tint.vertex.inputs = {{"POSITION", 0}, {"COLOR", 0}};
    tint.vertex.glsl = "#version 330 core\nlayout(location = 0) in vec3 a_Position;\n"
                       "layout(location = 1) in vec4 a_Colour;\nout vec4 v_Colour;\n"
                       "void main() { v_Colour = a_Colour; gl_Position = vec4(a_Position, 1.0); }\n";
    // The tables have to agree with the GLSL text below: the block ParamsPS0 is 16 bytes long
    // because it holds one vec4 of four floats, and u_Tint starts at 0 and fills it. The attribute
    // names further down follow the order of the shader's locations, 0 and 1.
    tint.pixel.buffers = {{"ParamsPS0", 0, 16}};
    tint.pixel.variables = {{"u_Tint", 0, 0, 16, 1, 4, 1, 0}};
    tint.pixel.glsl = "#version 330 core\nlayout(std140) uniform ParamsPS0 { vec4 u_Tint; };\n"
                      "in vec4 v_Colour;\nout vec4 o_Colour;\nvoid main() { o_Colour = v_Colour * u_Tint; }\n";
    tint.attributes = {"a_Position", "a_Colour"};
    pack::ShaderInfo broken;
    broken.name = "shBroken";
    broken.error = "error: the shader did not build";
    pack::WriteShaders(h, {tint, broken});
    // Effect definitions: a name and its JSON description.
    pack::Chunk feds = h.AddChunk("FEDS");
    feds.U32(1);
    // Writes an offset slot and gives the label it refers to. Bind sets that label to the current
    // position, so it must come right before the record's first string; words written in between
    // would be taken for part of the record.
    std::vector<pack::Label> fx = feds.OffsetList(1, "fx");
    feds.Bind(fx[0]);
    feds.Str("_filter_tint");
    // The parameter list ends with a bare 3 after three objects, so the reader meets an element
    // that has no fields. The three before it cover a single default, a list of defaults and a
    // sampler whose default is a name.
    feds.Str("{\"name\": \"_filter_wave\", \"displayname\": \"Wave\", \"type\": \"filter\", \"parameters\": [{\"name\": \"g_Speed\", \"type\": \"float\", \"elements\": 1, \"default\": 0.5, \"convertValueToTimeModulated\": 2, \"min\": 0, \"max\": 4}, {\"name\": \"g_Tint\", \"type\": \"float\", \"elements\": 4, \"defaults\": [1, 1, 1, 1]}, {\"name\": \"g_Noise\", \"type\": \"sampler\", \"elements\": 1, \"default\": \"sprNoise\", \"options\": \"repeat|filter\"}, 3]}");
    Put("fuzz_package", "shaders.win", h.Build());

    // Sounds of group 0 with their data, a placeholder, a sound of group 1,
    // and the group file that holds group 1's data.
    const Bytes wav = ReadSeed("fuzz_wav", "mono16");
    pack::Builder snd;
    pack::WriteGeneral(snd, general);
    pack::WriteCode(snd, {});
    std::vector<pack::SoundInfo> sounds(3);
    sounds[0].name = "snd_a";
    sounds[1].present = false;
    sounds[2].name = "snd_b";
    sounds[2].group = 1;
    pack::WriteSounds(snd, sounds);
    pack::WriteAudioData(snd, {wav});
    pack::WriteAudioGroups(snd, {"audiogroup_default", "music"});
    Put("fuzz_package", "sounds.win", snd.Build());
    Put("fuzz_audio_group", "one_block.dat", pack::BuildAudioGroupFile({wav}));
    // An empty block between two full ones: the third keeps its index 2, so a reader that counts
    // only filled blocks would go wrong.
    Put("fuzz_audio_group", "gap.dat", pack::BuildAudioGroupFile({wav, {}, wav}));

    // Code as bytecode, in both code-table layouts: a script adding its two
    // arguments, called from the script file's top-level code, with its
    // variable and built-in references fixed up at load.
    for (uint8_t version : {uint8_t(14), uint8_t(15)}) {
        const bool newLayout = version >= 15;
        auto word = [](Bytes& out, uint32_t w) {
            for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
        };
        // The same words in an older package are renumbered at load (its
        // operations are numbered otherwise): that seed reaches the fix-up.
        const uint32_t push = 0xC0u;
        // A push of a variable takes two words, the instruction and a reference whose low part is
        // the number of the argument here. The script is therefore six words, or 24 bytes: two
        // pushes, the addition and the return.
        Bytes add, boot;
        word(add, push << 24 | 5u << 16 | 0xFFF3u);  // push.v argument 0
        word(add, 0xA0000000u);
        word(add, push << 24 | 5u << 16 | 0xFFF3u);  // push.v argument 1
        word(add, 0xA0000001u);
        word(add, 0x0C550000u);                       // add.v.v
        word(add, 0x9C050000u);                       // ret.v
        word(boot, 0x84020002u);                      // push.i 2
        word(boot, 0x07520000u);                      // conv.i.v
        word(boot, 0x84020028u);                      // push.i 40
        word(boot, 0x07520000u);                      // conv.i.v
        // The low half of the call holds the number of arguments and the next word the function's
        // id. Script ids start at kFunctionIdScriptBase, and add_Two is script 0, so the base
        // alone is its id; a script placed before it would shift that. The result is 2 + 40 = 42.
        word(boot, 0xD9020002u);                      // call add_Two, 2 arguments
        word(boot, uint32_t(kFunctionIdScriptBase));
        word(boot, 0x4555FFFBu);                      // pop.v.v global.boot_total
        // Taken before the word is appended, so it is the byte offset of the reference word. Seven
        // words come before it, which gives 28; functionRef below becomes 36 in the same way.
        // Adding or removing an instruction above moves both without further edits.
        const uint32_t globalRef = uint32_t(boot.size());
        word(boot, 0xA0000000u);
        word(boot, 0xD9020000u);                      // call @@Global@@, its id by fix-up
        const uint32_t functionRef = uint32_t(boot.size());
        word(boot, 0);
        // Drops the value that the call left on the stack, so the stack is empty again when the
        // code exits.
        word(boot, 0x9E050000u);                      // popz.v
        word(boot, 0x9D000000u);                      // exit
        pack::Builder bc;
        pack::GeneralInfo v = general;
        v.formatVersion = version;
        pack::WriteGeneral(bc, v);
        // These labels tie the tables to the code: each marks a reference in the code entry, and
        // the variable or function table names the same label as its first use, next to a count of
        // 1. The loader starts its fix-up from there, so both sides must share one label.
        pack::Label globalAt = bc.NewLabel("boot_total"), functionAt = bc.NewLabel("@@Global@@");
        pack::CodeEntryInfo addEntry{"add_Two", add, 0, 2, {}};
        // A variable's reference is given by its instruction, at 28 - 4 = 24, in both layouts. A
        // function's is given by the operand word, 36, in the newer layout and by the instruction,
        // 32, in the older one.
        pack::CodeEntryInfo bootEntry{"scripts", boot, 0, 0, {{globalRef - 4, globalAt}, {newLayout ? functionRef : functionRef - 4, functionAt}}};
        pack::WriteCodeEntries(bc, {addEntry, bootEntry}, version);
        pack::VariablesInfo vars;
        vars.formatVersion = version;
        // The -5 is the same value that the low half of the pop instruction holds: 0xFFFB is -5 as
        // a signed 16-bit number. Both mark the variable as a global.
        vars.variables.push_back({"boot_total", -5, -1, 1, globalAt});
        pack::WriteVariables(bc, vars);
        pack::WriteFunctions(bc, {{"@@Global@@", 1, functionAt}}, version);
        pack::WriteScripts(bc, {{"add_Two", 0}});
        // The numbers are positions in the code table: the script above points to entry 0, and
        // entry 1, the one named scripts, is the top-level code.
        pack::WriteGlobalCode(bc, {1});
        Put("fuzz_package", newLayout ? "bytecode.win" : "bytecode_old.win", bc.Build());
    }
    // Element references: x[1][2] = 7 written through pushac and popaf on a
    // struct's array, then read back.
    {
        Bytes code;
        auto word = [&code](uint32_t w) {
            for (int i = 0; i < 4; ++i) code.push_back(uint8_t(w >> (8 * i)));
        };
        // The 7 is pushed first and waits below the array: pushac takes x and 1 and leaves a
        // reference to x[1], then popaf takes that, the 2 and the 7. These operations share the
        // opcode 0xFF, and the low half tells them apart: -4 pushac, -3 popaf, -2 pushaf.
        word(0x84020007u);  // push.i 7
        word(0x07520000u);  // conv.i.v
        word(0xC005FFFFu);  // push.v self.x
        word(0xA0000001u);
        word(0x84020001u);  // push.i 1
        word(0xFFFFFFFCu);  // pushac
        word(0x84020002u);  // push.i 2
        word(0xFFFFFFFDu);  // popaf
        word(0xC005FFFFu);  // push.v self.x
        word(0xA0000001u);
        word(0x84020001u);  // push.i 1
        word(0xFFFFFFFEu);  // pushaf
        word(0x9C050000u);  // ret.v
        Put("fuzz_bytecode", "element_references.bin", code);
    }

    pack::Builder d;
    pack::Chunk dbgi = d.AddChunk("DBGI");
    pack::Label record = d.NewLabel("record");
    dbgi.U32(2);
    dbgi.U32(0);
    dbgi.U32(0);
    dbgi.U32(1);
    // The reference is written before its target has a place. The label is bound in the next
    // chunk, and the builder then fills in the offset; a label that was never bound would have no
    // offset to fill in.
    dbgi.Ref(record);
    pack::Chunk records = d.AddChunk("RECS");
    records.Bind(record);
    records.U32(0x12345678);
    pack::Chunk scripts = d.AddChunk("SCPT");
    scripts.U32(1);
    scripts.U32(0);
    Put("fuzz_debug_symbols", "two_entries.zbdebug", d.Build());

    // A code entry's record with its line table and source text.
    pack::Builder lines;
    pack::Chunk text = lines.AddChunk("RECS");
    pack::Label lineRecord = lines.NewLabel("record");
    text.Bind(lineRecord);
    text.U32(4);
    // The 4 before this counts words, not lines: they form two pairs, code offset 0 with text
    // position 0, and 8 with 7. Position 7 is where the second line starts, after the six
    // characters and the line break of the first. Changing the source text means changing the 7.
    for (uint32_t w : {0u, 0u, 8u, 7u}) text.U32(w);
    const char* source = "a = 1;\nb = a;\n";
    text.U32(static_cast<uint32_t>(strlen(source)));
    // The length stands in front, 14 bytes here, so the text is written without a terminator.
    text.Bytes(source, strlen(source));
    pack::Chunk lineIndex = lines.AddChunk("DBGI");
    lineIndex.U32(1);
    lineIndex.U32(0);
    lineIndex.U32(1);
    lineIndex.Ref(lineRecord);
    Put("fuzz_debug_symbols", "line_table.zbdebug", lines.Build());
}

// A UI layer with a panel holding one element of each kind.
void UILayerSeeds() {
    pack::Builder b;
    pack::UILayerInfo hud;
    hud.name = "hud";
    hud.space = 2;
    pack::UINodeInfo panel = pack::UIPanel("bar");
    panel.panel.width = pack::UIValue{50, 2};
    panel.panel.clipContent = true;
    pack::UINodeInfo text = pack::UIElement(6, 0);
    text.element.text = "score";
    text.element.wrap = true;
    // Elements appear on two levels: four inside the panel and one beside it, directly in the
    // layer. text is copied into the list, so its fields have to be set before this line, and the
    // same holds for panel in the next.
    panel.children = {pack::UIElement(3, 0), pack::UIElement(4, 0), pack::UIElement(5, 0), text};
    hud.children = {panel, pack::UIElement(5, 1)};
    pack::WriteUILayers(b, {hud});
    Put("fuzz_uilayer_chunk", "one_layer.win", b.Build());
}

// A package with particle emitter and system resources: a stream, a delayed
// relative burst, an empty emitter slot, an empty system slot and a system
// listing an emitter that does not exist.
void ParticleSeeds() {
    pack::Builder b;
    pack::GeneralInfo general;
    general.roomOrder = {0};
    pack::WriteGeneral(b, general);
    pack::WriteCode(b, {});
    pack::ParticleEmitterInfo stream;
    stream.name = "stream";
    stream.number = 2.5f;
    stream.width = 40;
    stream.height = 20;
    stream.regionShape = 1;
    stream.distribution = 1;
    stream.speedMin = 1;
    stream.speedMax = 3;
    stream.gravAmount = 0.1f;
    // Copied after stream is filled in, so the size, shape, speeds and gravity are the same, and
    // the lines below change just what makes it a burst.
    pack::ParticleEmitterInfo burst = stream;
    burst.name = "burst";
    burst.mode = 1;
    burst.number = 8;
    burst.delayMin = 2;
    burst.delayMax = 5;
    burst.relative = true;
    pack::ParticleEmitterInfo missing;
    missing.present = false;
    pack::WriteParticleEmitters(b, {stream, burst, missing});
    pack::RoomInfo room;
    room.name = "rmSeed";
    pack::WriteRooms(b, {room});
    // The emitter list refers to the three slots written above: 0 and 1 are real, 2 is the empty
    // slot, and 7 lies past the end. The loader has to cope with both kinds of missing emitter in
    // one system.
    pack::ParticleSystemInfo both{true, "psBoth", 4, 5, 1, true, {0, 1, 2, 7}};
    pack::ParticleSystemInfo none;
    none.present = false;
    pack::WriteParticleSystems(b, {both, none});
    const std::vector<uint8_t> bytes = b.Build();
    Put("fuzz_particle_resources", "two_emitters.win", bytes);
    Put("fuzz_package", "particles.win", bytes);
}

// A state of no instances and the preferences value of a struct holding a
// number, a text, an array and itself, each behind its selector byte.
void RollbackSeeds() {
    // The selector byte is written into the same stream as the state, so the state proper starts
    // at byte 1. The random state must have exactly kRollbackRandomStateBytes bytes; here they
    // count up and wrap after 255.
    StateBytesOut state;
    state.U8(0);
    state.U64(12);
    state.S32(0);
    state.S32(0);
    for (size_t i = 0; i < kRollbackRandomStateBytes; ++i) state.U8(uint8_t(i));
    Put("fuzz_rollback_state", "empty_state.bin", state.bytes);
    // The same state packed as the session listener packs it.
    SessionListener* listener = Rollback_GetSessionListener();
    uint8_t* packed = nullptr;
    size_t packedSize = 0;
    // The selector is left out, since this target gets the packed bytes alone. The listener
    // allocates the output, so the bytes are copied into the seed first and the block is then
    // handed back to the listener. When packing fails, no seed is written.
    if (listener->CompressState(state.bytes.data() + 1, state.bytes.size() - 1, &packed, &packedSize)) {
        Put("fuzz_rollback_compressed", "empty_state.z", Bytes(packed, packed + packedSize));
        listener->Release(packed);
    }
    // One record of the small game's first instance, restored into the room.
    if (CurrentRoom != nullptr && CurrentRoom->activeHead != nullptr) {
        CInstance* inst = CurrentRoom->activeHead;
        inst->AddReal("hp", 3, kPropertyPut);
        StateBytesOut one;
        one.U8(1);
        one.U64(12);
        one.S32(0);
        // The number of instances, 0 in the state above and 1 here. It must match the records
        // written between it and the random state, or a reader would take the one for the other.
        one.S32(1);
        RollbackSerializer({inst}).WriteInstance(one, inst);
        for (size_t i = 0; i < kRollbackRandomStateBytes; ++i) one.U8(uint8_t(i));
        Put("fuzz_rollback_state", "one_instance_state.bin", one.bytes);
    }
    ZBObjectBase* prefs = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_SetupPlain(prefs);
    prefs->AddReal("volume", 0.5, kPropertyPut);
    prefs->AddString("name", "ada", kPropertyPut);
    // The struct contains itself, so the writer meets a value that it is still in the middle of
    // writing. Following members without noting which objects were seen would never end.
    prefs->AddObject("self", prefs, kPropertyPut);
    RValue* list = prefs->GetOrCreateVarByName("list");
    Array_PrepareForWrite(list, 2);
    RValue value;
    Value_InitObject(&value, prefs);
    std::vector<uint8_t> bytes;
    RollbackValue_Write(&value, &bytes);
    // The selector goes in front after the value is written, so the file is 2 and then the value's
    // bytes. The curve below uses the same 2.
    bytes.insert(bytes.begin(), 2);
    Put("fuzz_rollback_state", "prefs_struct.bin", bytes);
    // A lone animation curve of one channel of two points.
    auto* channel = new CAnimCurveChannel();
    channel->name = Seq_CopyText("y");
    // Two points, at 0 with value 0 and at 1 with value 2: a straight rise, and the fewest points
    // that span a range.
    for (float x : {0.0f, 1.0f}) {
        auto* point = new CCurvePoint();
        point->posx = x;
        point->value = 2 * x;
        channel->points.push_back(point);
    }
    CAnimCurve* curve = AnimCurveManager::Create();
    curve->name = Seq_CopyText("curve");
    curve->SetChannels({channel});
    RValue curveValue;
    Value_InitObject(&curveValue, curve);
    std::vector<uint8_t> curveBytes;
    RollbackValue_Write(&curveValue, &curveBytes);
    curveBytes.insert(curveBytes.begin(), 2);
    Put("fuzz_rollback_state", "curve_value.bin", curveBytes);
    // curveValue still points at the curve, so the curve may be destroyed only after the value has
    // been written.
    AnimCurveManager::Destroy(curve);
}

void GameSeeds() {
    fuzz::StartSmallGame();
    Put("fuzz_game_save", "small_game.sav", fuzz::SaveGameBytes());
    Buffer_Standard globalBytes(0, eBuffer_Grow, 1);
    BufferValueStream globals(&globalBytes);
    GlobalVars_Save(&globals);
    // Cut at Tell(), the position after the last byte written, because the growing buffer may have
    // more room than the globals filled.
    Put("fuzz_saved_globals", "small_game.globals", Bytes(globalBytes.data, globalBytes.data + globals.Tell()));
    RollbackSeeds();
    fuzz::FreeRunState();
}

// Packages with curves and a sequence of every track kind.
void SequenceSeeds() {
    using W = pack::SeqWord;
    auto key = [](std::vector<W> words) { return pack::SeqKeyInfo{std::move(words), false, {}}; };
    auto frame = [](float time, std::vector<pack::SeqKeyInfo> keys) {
        pack::SeqKeyframeInfo k;
        k.time = time;
        k.channels = std::move(keys);
        return k;
    };
    // The curve is used in three places: inside a key of the real-number track, as a resource of
    // the group track and in the package's own curve chunk. A change to it shows up in all three.
    const std::vector<pack::CurveChannelInfo> curve = {{"x", 1, 4, {{0, 0, 0, 0, 0.1f, 0}, {1, 1, -0.1f, 0, 0, 0}}}};
    pack::SequenceInfo s;
    s.name = "seq";
    s.messages = {frame(1, {key({W::I(0), W::I(1), W::S("go")})})};
    s.moments = {frame(2, {key({W::I(0), W::I(1), W::S("show_debug_message")})})};
    s.eventMethods = {{0, "show_debug_message"}};
    // One row for each track kind that has keys; the group and clip mask tracks hold other tracks
    // and are built apart. The number and type of the words must fit what the reader expects for
    // that kind, as nothing else in the key states its length.
    const struct {
        const char* kind;
        std::vector<W> words;
    } kinds[] = {
        {"GMGraphicTrack", {W::I(0), W::I(0)}},
        {"GMAudioTrack", {W::I(0), W::I(0), W::I(-1), W::I(0)}},
        {"GMRealTrack", {W::I(0), W::F(1), W::I(0), W::I(0)}},
        {"GMColourTrack", {W::I(0), W::I(-1), W::I(0), W::I(-1)}},
        {"GMBoolTrack", {W::I(0), W::I(1)}},
        {"GMStringTrack", {W::I(0), W::S("text")}},
        {"GMSequenceTrack", {W::I(0), W::I(0)}},
        {"GMSpriteFramesTrack", {W::I(0), W::I(1)}},
        {"GMInstanceTrack", {W::I(0), W::I(0)}},
        {"GMTextTrack", {W::I(0), W::S("hi"), W::I(1), W::I(0x101), W::I(-1)}},
        {"GMParticleTrack", {W::I(0), W::I(-1)}},
        {"GMAudioEffectTrack", {W::I(0), W::F(0.5f), W::I(0), W::I(-1)}},
    };
    pack::SeqTrackInfo group;
    group.typeName = "GMGroupTrack";
    group.tags = {{1}, {2}, {0, 0}};
    group.resources = {{"KWAnimCurve", curve}};
    for (const auto& k : kinds) {
        pack::SeqTrackInfo t;
        t.typeName = k.kind;
        t.name = "position";
        pack::SeqKeyInfo channel = key(k.words);
        // The third word tells the reader that a curve follows, so it must change together with
        // hasCurve. Just the first key, at time 0, gets the curve; the key at time 5 is made from
        // the table's words again, so the track mixes both forms.
        if (std::string(k.kind) == "GMRealTrack") {
            channel.words[2] = W::I(1);
            channel.hasCurve = true;
            channel.curve = curve;
        }
        t.keyframes = {frame(0, {channel}), frame(5, {key(k.words)})};
        group.children.push_back(t);
    }
    pack::SeqTrackInfo clip;
    clip.typeName = "GMClipMaskTrack";
    clip.children = {pack::SeqTrackInfo{"GMClipMask_Mask"}, pack::SeqTrackInfo{"GMClipMask_Subject"}};
    s.tracks = {group, clip};
    pack::Builder b;
    pack::WriteGeneral(b, pack::GeneralInfo{});
    pack::WriteAnimCurves(b, {{true, "curve", curve}, {false, "", {}}});
    // The second slot is marked as not present, as is the second curve above, so the reader meets
    // an empty slot after a filled one in both chunks.
    pack::WriteSequences(b, {s, pack::SequenceInfo{false}});
    Put("fuzz_sequence", "sequences.win", b.Build());
}

// Small clips from FFmpeg's encoders: frames alone, and frames with audio.
void VideoSeeds() {
    // The encoder writes to a path, so the clips go through a temporary file. Both use the same
    // name, one after the other, and the file is removed at the end.
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "kw_video_seed.mkv";
    videotest::ClipSpec plain;
    plain.frames = 2;
    videotest::ClipSpec sound = plain;
    sound.audioRate = 8000;
    sound.audioBlock = 400;
    for (auto [name, spec] : {std::pair{"frames.mkv", plain}, std::pair{"sound.mkv", sound}}) {
        // A clip that cannot be written is passed over, so a seed made earlier stays in the folder
        // instead of being replaced with nothing.
        if (!videotest::WriteClip(scratch.string(), spec)) continue;
        std::ifstream in(scratch, std::ios::binary);
        Put("fuzz_video", name, Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    std::filesystem::remove(scratch);
}

}  // namespace

// Extension packages with files, functions and options; the test library's
// own ELF header and a Windows library's first bytes.
void ExtensionSeeds() {
    extchunk::Package p("Services");
    // The first library names its start and end functions and exports two functions, one with two
    // arguments and one with a single one. The script file has null for both names and an empty
    // function list.
    p.files = {{"ext.so", "init", "final", {{"add", 1, 2, "ext_add", {2, 2}}, {"say", 2, 1, "ext_say", {1}}}},
               {"script.kwl", nullptr, nullptr, {}}};
    p.options = {{"flag", "VHJ1ZQ==", 0}, {"tenth", "MC4x", 1}, {"text", "aGVsbG8=", 2}};
    extchunk::Package absent("Gone");
    absent.absent = true;
    Put("fuzz_extension_chunk", "two_packages.extn", extchunk::Chunk({p, absent}));
    std::ifstream self(argv0, std::ios::binary);
    Bytes elf(64);
    self.read(reinterpret_cast<char*>(elf.data()), std::streamsize(elf.size()));
    // Cut to what was really read and then filled up to 128 with zeros, so the seed has the same
    // size even when the program's file is short or cannot be opened. That also makes the write to
    // byte 16 valid in each case.
    elf.resize(size_t(self.gcount()));
    elf.resize(128, 0);
    // Byte 16 is the low byte of the header's file type. It is set because the writer itself may
    // be a plain executable, while 3 makes the header that of a library.
    elf[16] = 3;  // a shared object
    Put("fuzz_elf_header", "shared_object.so", elf);
    // Just the two letters that open a Windows file; the other 126 bytes are zero, including the
    // field that would give the place of the PE header.
    Bytes pe(128, 0);
    pe[0] = 'M';
    pe[1] = 'Z';
    Put("fuzz_elf_header", "windows.dll", pe);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: fuzz_write_seeds <seeds folder>\n");
        return 2;
    }
    // Made absolute before anything else runs, so a later change of the working folder cannot send
    // the seeds elsewhere.
    g_folder = std::filesystem::absolute(argv[1]);
    // Has to come before the groups: they call built-ins by name, create buffers and write into
    // the save area, all of which this sets up.
    fuzz::Init();
    ImageSeeds();
    TextSeeds();
    BufferSeeds();
    PackageSeeds();
    SequenceSeeds();
    UILayerSeeds();
    ParticleSeeds();
    // Starts the small game, which then stays for the rest of the process, so the groups above run
    // with no game loaded. The two groups after it call no built-ins.
    GameSeeds();
    // ExtensionSeeds opens this path to read the program's own header, so it has to be set before
    // that call.
    argv0 = argv[0];
    ExtensionSeeds();
    VideoSeeds();
    return 0;
}
