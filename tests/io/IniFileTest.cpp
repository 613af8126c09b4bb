// Ini documents: parsing odd spacing, comments, quotes and repeats; the
// written form; the built-ins over the save area.
#include "runner/io/IniFile.h"

#include "tests/io/FileTestArea.h"

namespace {

std::string Value(IniFile* ini, const char* section, const char* key) {
    IniKey* k = IniFile_FindKey(ini, section, key);
    return k != nullptr ? k->value : "<none>";
}

IniFile* Parse(const std::string& text) {
    IniFile* ini = IniFile_CreateEmpty();
    IniFile_ParseText(ini, text.c_str());
    return ini;
}

TEST(IniParse, CommentsAndLineEndsOfBothKinds) {
    // The third text adds a byte order mark, blanks and tabs around keys and '=', a comment after
    // a value and both comment signs, and must still give the same two keys.
    for (const char* text : {"[s]\nkey=value\n;comment\nother=1\n", "[s]\r\nkey=value\r\n;comment\r\nother=1\r\n",
                             "\xEF\xBB\xBF[s]\r\n  key   =   value   # trailing\r\n#c1\r\n;c2\r\n\tother\t=\t1"}) {
        IniFile* ini = Parse(text);
        EXPECT_EQ(Value(ini, "s", "key"), "value") << text;
        EXPECT_EQ(Value(ini, "s", "other"), "1") << text;
        // The count shows that the comment lines made no keys of their own.
        EXPECT_EQ(IniFile_FindSection(ini, "s")->keys.size(), 2u) << text;
        IniFile_Destroy(ini);
    }
}

TEST(IniParse, ValueForms) {
    IniFile* ini = Parse(
        "[v]\n"
        "single='say \"hi\"; #not a comment'  ignored\n"
        "double=\"  padded  \"\n"
        "bare=stops here ;comment\n"
        "hash=a#b\n"
        "empty=\n"
        "quotedEmpty=\"\"\n"
        "unclosed=\"runs to the line end\n"
        "spanning\n"
        "key=joined\n"
        "trimmed ;#\t= kept\n");
    // Inside quotes the other quote sign, ';' and '#' are plain text, and what follows the closing
    // quote is dropped.
    EXPECT_EQ(Value(ini, "v", "single"), "say \"hi\"; #not a comment");
    EXPECT_EQ(Value(ini, "v", "double"), "  padded  ");
    EXPECT_EQ(Value(ini, "v", "bare"), "stops here");
    // A comment sign ends a bare value even with no blank before it.
    EXPECT_EQ(Value(ini, "v", "hash"), "a");
    // An unquoted empty value leaves no key to find, while the quoted one below is stored as empty
    // text. The line after "empty=" is still read as its own key.
    EXPECT_EQ(Value(ini, "v", "empty"), "<none>");
    EXPECT_EQ(Value(ini, "v", "quotedEmpty"), "");
    EXPECT_EQ(Value(ini, "v", "unclosed"), "runs to the line end");
    // A line without '=' joins the key of the next line.
    EXPECT_EQ(Value(ini, "v", "spanning\nkey"), "joined");
    // Every parser blank at the key's end goes, the comment starters too.
    EXPECT_EQ(Value(ini, "v", "trimmed"), "kept");
    IniFile_Destroy(ini);
}

TEST(IniParse, FirstOccurrenceWinsAndStrayTextIsPassedOver) {
    // The key before any section is passed over. The second [a] is dropped with its keys, so "new"
    // is not found, and "[broken" has no closing bracket and makes no section: two remain.
    IniFile* ini = Parse("orphan=1\n[a]\nk=first\nk=second\n[b]\nx=1\n[a]\nk=third\nnew=4\n[broken\nz=9");
    EXPECT_EQ(Value(ini, "a", "k"), "first");
    EXPECT_EQ(Value(ini, "a", "new"), "<none>");
    EXPECT_EQ(Value(ini, "b", "x"), "1");
    EXPECT_EQ(ini->sections.size(), 2u);
    IniFile_Destroy(ini);
    // Texts that end in the middle of a construct: the parser must stop at the end of the text,
    // with at most one section made.
    for (const char* text : {"", "[", "=", "no sections at all", "[s]\nk", "[s]\nk=", "[s]\n'"}) {
        IniFile* odd = Parse(text);
        EXPECT_LE(odd->sections.size(), 1u) << text;
        IniFile_Destroy(odd);
    }
}

TEST(IniWrite, SerialisedInCreationOrderWithQuotedValues) {
    IniFile* ini = Parse("[z]\nb=2\na=1\n[y]\n");
    IniFile_SetValue(ini, "new", "k", "v \"q\"");
    IniFile_SetValue(ini, "z", "c", nullptr);
    IniFile_SetValue(ini, "z", "b", "two");
    // A changed key keeps its place, so b stays before a, while new keys and sections go last. A
    // null value is written as empty quotes, a section without keys still gets its header, and
    // quotes inside a value are written as they are.
    EXPECT_EQ(IniFile_Serialise(ini), "[z]\r\nb=\"two\"\r\na=\"1\"\r\nc=\"\"\r\n[y]\r\n[new]\r\nk=\"v \"q\"\"\r\n");
    EXPECT_FALSE(IniFile_SetValue(ini, nullptr, "k", "v"));
    EXPECT_TRUE(IniFile_DeleteKey(ini, "z", "a"));
    // The result tells whether something was removed, so a second deletion gives false.
    EXPECT_FALSE(IniFile_DeleteKey(ini, "z", "a"));
    EXPECT_TRUE(IniFile_DeleteSection(ini, "y"));
    EXPECT_FALSE(IniFile_DeleteSection(ini, "y"));
    IniFile_Destroy(ini);
}

class IniBuiltinTest : public FileTestArea {
 protected:
    // This also runs after a test that closed its document; ini_close then gives empty text.
    void TearDown() override {
        // A document a test left open is closed before its folder goes.
        CallBuiltin("ini_close");
        FileTestArea::TearDown();
    }
};

TEST_F(IniBuiltinTest, WritesReachTheSaveAreaAtClose) {
    CallBuiltin("ini_open", {"settings.ini"});
    CallBuiltin("ini_write_string", {"Audio", "volume", "loud"});
    CallBuiltin("ini_write_real", {"Audio", "level", 1.0});
    // Writes change only the document in memory; the file appears at the close, whose result is
    // the same text.
    EXPECT_FALSE(Exists(save + "/settings.ini"));
    Val text = CallBuiltin("ini_close");
    const std::string expected = "[Audio]\r\nvolume=\"loud\"\r\nlevel=\"1.000000\"\r\n";
    EXPECT_EQ(text.Text(), expected);
    EXPECT_EQ(ReadFile(save + "/settings.ini"), expected);

    CallBuiltin("ini_open", {"settings.ini"});
    EXPECT_EQ(CallBuiltin("ini_read_string", {"Audio", "volume", "x"}).Text(), "loud");
    // A default given as a number comes back as text, 5.0 as "5", unlike the six decimals that
    // ini_write_real stores.
    EXPECT_EQ(CallBuiltin("ini_read_string", {"Audio", "missing", 5.0}).Text(), "5");
    EXPECT_EQ(CallBuiltin("ini_read_real", {"Audio", "level", 0.0}).Real(), 1.0);
    // The default is for missing keys only: "loud" is there but is no number, so it reads as 0 and
    // not 7.
    EXPECT_EQ(CallBuiltin("ini_read_real", {"Audio", "volume", 7.0}).Real(), 0.0);
    EXPECT_EQ(CallBuiltin("ini_read_real", {"Audio", "none", 7.0}).Real(), 7.0);
    EXPECT_EQ(CallBuiltin("ini_key_exists", {"Audio", "volume"}).Real(), 1.0);
    EXPECT_EQ(CallBuiltin("ini_section_exists", {"Video"}).Real(), 0.0);
    // A deletion counts as a change too, so the close writes the file again.
    CallBuiltin("ini_key_delete", {"Audio", "volume"});
    CallBuiltin("ini_close");
    EXPECT_EQ(ReadFile(save + "/settings.ini"), "[Audio]\r\nlevel=\"1.000000\"\r\n");
}

TEST_F(IniBuiltinTest, ReadsFallBackToTheBundleAndWritesGoToTheSaveArea) {
    WriteFile(bundle + "/defaults.ini", "[g]\nspeed=3\n");
    CallBuiltin("ini_open", {"defaults.ini"});
    EXPECT_EQ(CallBuiltin("ini_read_real", {"g", "speed", 0.0}).Real(), 3.0);
    CallBuiltin("ini_close");  // unchanged: nothing written
    EXPECT_FALSE(Exists(save + "/defaults.ini"));
    // The save area still has no copy, so this reads the bundle's file again. After the write, the
    // close puts the whole document in the save area and the bundle's file keeps its bytes.
    CallBuiltin("ini_open", {"defaults.ini"});
    CallBuiltin("ini_write_real", {"g", "speed", 4.0});
    CallBuiltin("ini_close");
    EXPECT_EQ(ReadFile(bundle + "/defaults.ini"), "[g]\nspeed=3\n");
    EXPECT_EQ(ReadFile(save + "/defaults.ini"), "[g]\r\nspeed=\"4.000000\"\r\n");
}

TEST_F(IniBuiltinTest, FlushCommandWritesAtOnceAndStringDocumentsNever) {
    CallBuiltin("ini_open", {"flush.ini"});
    CallBuiltin("ini_write_string", {"a", "b", "c"});
    CallBuiltin("ini_write_string", {"SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"});
    EXPECT_EQ(ReadFile(save + "/flush.ini"), "[a]\r\nb=\"c\"\r\n");
    // The command is carried out, not stored: its section is not in the document.
    EXPECT_EQ(CallBuiltin("ini_section_exists", {"SYSTEM_COMMAND"}).Real(), 0.0);

    CallBuiltin("ini_open_from_string", {"[m]\nk=v\n"});
    CallBuiltin("ini_write_string", {"m", "k2", "v2"});
    EXPECT_EQ(CallBuiltin("ini_close").Text(), "[m]\r\nk=\"v\"\r\nk2=\"v2\"\r\n");
    EXPECT_EQ(CallBuiltin("ini_close").Text(), "");
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(save)) {
        (void)entry;
        ++files;
    }
    // Only flush.ini is there: the document opened from a string was changed and closed without
    // making a file.
    EXPECT_EQ(files, 1);
}

TEST_F(IniBuiltinTest, UseWithoutADocumentRaisesTheFixedErrors) {
    struct Row {
        const char* name;
        // The values behind each list live as long as rows, because rows is brace-initialised in
        // place. A copy of the list kept for longer would point at dead values.
        std::initializer_list<Val> args;
        const char* error;
    };
    const Row rows[] = {
        {"ini_read_string", {"a", "b", "c"}, "Trying to read from undefined INI file"},
        {"ini_read_real", {"a", "b", 1.0}, "Trying to read from undefined INI file"},
        {"ini_key_exists", {"a", "b"}, "Trying to read from undefined INI file"},
        {"ini_section_exists", {"a"}, "Trying to read from undefined INI file"},
        {"ini_write_string", {"a", "b", "c"}, "Trying to write to undefined INI file"},
        {"ini_write_real", {"a", "b", 1.0}, "Trying to write to undefined INI file"},
        {"ini_key_delete", {"a", "b"}, "Trying to change undefined INI file"},
        {"ini_section_delete", {"a"}, "Trying to change undefined INI file"},
    };
    for (const Row& row : rows) {
        CallBuiltin(row.name, row.args);
        EXPECT_EQ(LastError(), row.error) << row.name;
    }
}

}  // namespace
