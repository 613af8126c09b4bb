// Ini texts: the parser, then reads, a write and the text written back.
#include "runner/io/IniFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const std::string text = fuzz::Text(data, size);
    IniFile* ini = IniFile_CreateEmpty();
    if (IniFile_ParseText(ini, text.c_str())) {
        IniFile_FindKey(ini, "section", "key");
        IniFile_SetValue(ini, "section", "key", "value");
        IniFile_Serialise(ini);
    }
    IniFile_Destroy(ini);
    fuzz::Call("ini_open_from_string", {fuzz::String(text)});
    fuzz::Call("ini_read_string", {fuzz::String("section"), fuzz::String("key"), fuzz::String("")});
    fuzz::Call("ini_read_real", {fuzz::String("section"), fuzz::String("key"), fuzz::Real(0)});
    fuzz::Call("ini_section_exists", {fuzz::String("section")});
    fuzz::Call("ini_close", {});
    return 0;
}
