// The stand-in game booted in-process with its translation table built: the
// fixture of the text, translation-table and Arabic shaping tests.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "runner/object/Instance.h"
#include "tests/game/BootedRoom.h"

namespace texttest {

// UTF-8 of a list of code points, and back.
std::string Utf8(const std::vector<uint32_t>& codes);
std::vector<uint32_t> CodePoints(const std::string& text);

class Booted : public gametest::BootedRoom {
protected:
    void SetUp() override {
        m_dataHome = std::make_unique<gametest::TempDataHome>("kw_text");
        ASSERT_TRUE(m_dataHome->ok());
        // The rooms hold what the table places alone: the boot room's
        // player, which a boot by hand leaves unbooted, stays out.
        static const std::vector<uint8_t> package = [] {
            game::PackageOptions bare;
            bare.bareRooms = true;
            return game::BuildPackage(bare);
        }();
        Load("texttest", package);
        if (HasFatalFailure()) return;
        m_errors = Error_ReportCount();
        gametest::BootWithoutInputAndSettings(*frame);
        ASSERT_EQ(Error_ReportCount() - m_errors, 0) << Error_LastText();
        Error_ClearLast();
        m_errors = Error_ReportCount();
    }
    // The text a value holds ("<number n>" for a number, "<other>" else).
    static std::string Text(const kwl::Val& v);
    std::string LastError() const { return Error_LastText() != nullptr ? Error_LastText() : ""; }
    double Length(const kwl::Val& v) { return ToReal(frame->Call(fn::array_length, v)); }
};

}  // namespace texttest
