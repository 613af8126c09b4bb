#include "game/package/GamePackage.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "game/assets/Assets.h"
#include "game/scripts/Translation.h"
#include "runner/code/Code_Code.h"
#include "runner/os/DialogText.h"
#include "tools/pack/Chunks.h"
#include "tools/pack/Chunks_Background.h"
#include "tools/pack/Chunks_Font.h"
#include "tools/pack/Chunks_Path.h"
#include "tools/pack/Chunks_Shader.h"
#include "tools/pack/Chunks_Sound.h"
#include "tools/pack/Chunks_Sprite.h"
#include "tools/pack/Chunks_Texture.h"
#include "tools/pack/Pack.h"

namespace game {

namespace {

using namespace assets;

// Size of a placeholder image where the table gives none.
constexpr int32_t kDefaultSpriteSize = 16;
// The texture pages the placeholder art is packed into: wide enough for
// every 16 x 16 sprite of the game on one page.
constexpr int32_t kPageWidth = 1024;
constexpr int32_t kPageMaxHeight = 2048;
// The instance grid of a room laid out here: a margin, then a cell per
// instance, wide enough that 16 x 16 placeholders never touch.
constexpr int32_t kLayoutMargin = 64;
constexpr int32_t kLayoutCell = 48;
// The depth of every room's "Screen" layer: in front of everything placed.
constexpr int32_t kScreenLayerDepth = -10000;

// The layers of a stage room, front to back: those the game's code finds by
// name (its layer depths, and the layers it makes instances on). The placed
// instances stand on "Objects" (water bodies on "Water_Front"); the
// ground's scenery lies behind them all. "Scenery" takes what the game makes
// behind the placed instances (coins of a spawner further back, the dimmer
// of stage 28's falling rocks): behind "Objects" and the ice layer's 50, in
// front of "Effects".
struct StageLayer {
    const char* name;
    int32_t depth;
};
constexpr StageLayer kStageLayers[] = {
    {"Screen", kScreenLayerDepth}, {"Water_Front", -400}, {"Objects_Front", -300}, {"Player", -200},
    {"Enemies", -100},             {"Objects", 0},        {"Scenery", 75},         {"Effects", 100},
    {"Collision", 200},            {"Water", 300},
};
// A bonus room's background builder lays one faded picture on each of these
// layers, behind the ground, the static one backmost.
constexpr StageLayer kBonusBackgroundLayers[] = {
    {"Background_SemiFar_1", 7000}, {"Background_Far_1", 8000}, {"Background_Static_1", 9000}};
// A stage whose background pictures stand in front of its near background
// has the stage's background layers: the near one and the static one, which
// the stage's layer set-up finds by name (with both it makes the near and the
// colour background objects), and the colour background behind them. The
// pictures themselves stand on the placed instances' layer, in front of all
// three, so the near background's depth puts them under the fog shader.
constexpr StageLayer kStageBackgroundLayers[] = {{"Background_Near_1", 6000}, {"Background_Static_1", 9000}};
constexpr const char* kNearBackgroundStages[] = {"s31"};
bool HasNearBackground(const std::string& room) {
    for (const char* name : kNearBackgroundStages) {
        if (room == name) return true;
    }
    return false;
}
constexpr const char* kPlacedLayer = "Objects";
constexpr const char* kWaterFrontLayer = "Water_Front";
constexpr const char* kGroundLayer = "Ground";
constexpr int32_t kGroundDepth = 1000;
constexpr uint32_t kLayerBackground = 1;
constexpr uint32_t kLayerInstances = 2;
constexpr uint32_t kLayerAssets = 3;
// Every room's backmost layer: a background of plain opaque black. It fills
// the picture at the start of each frame; without it the application
// surface keeps the last frame's pixels, and whatever moves leaves a trail.
constexpr const char* kBackdropLayer = "Background";
constexpr int32_t kBackdropDepth = 10000;
constexpr uint32_t kBackdropColour = 0xFF000000;  // alpha 1, black
// The colour background of the title, the bonus rooms and the stages with a
// near background, just in front of the backdrop: the room's entry tints it
// (its blend is the room's background colour, which the fog and the camera
// take up) and the weather keeps it in step after. It starts opaque white,
// the blend of a background left as it is; each of these rooms sets its
// colour as it is entered. The package has
// no picture for it, so it is not drawn: a bare fill of its tint would cover
// the backdrop's black, which the rooms' own pictures lie over.
constexpr const char* kColourLayer = "Background_Static_4";
constexpr int32_t kColourDepth = 9900;
constexpr uint32_t kColourStart = 0xFFFFFFFF;
// The ice tile layer of a room with ice: the stage code finds it by name,
// hides it and draws the ice from its tiles. Its depth lies behind the
// placed instances and above 0, as the stage code takes a depth of 0 or
// less for a missing layer. Its tiles are cut from the ice fill's image, in
// the package's only tile set; cell value 0 is an empty cell.
constexpr const char* kIceLayer = "FG_Ice";
constexpr int32_t kIceDepth = 50;
constexpr uint32_t kLayerTilemap = 4;
constexpr int32_t kIceTileset = 0;
constexpr int32_t kIceTile = 8;
constexpr uint32_t kIceCell = 1;
// The placement layer of a stage or bonus room: a hidden tile layer whose
// marked cells are where the randomizer may put the room's collectibles,
// enemies, warps, checkpoints and goal. The marks lie in a band over the top
// of each block of ground, so that what is put there stands, or hovers, where
// a player on that ground reaches it with a jump; a cell inside ground is left
// unmarked. A mark is the ice tile of the package's one tile set. The stage
// code hides the layer; it lies at the back, before the backdrop only, so it
// would cover nothing of the play if it were shown.
constexpr const char* kRandomizerLayer = "Randomizer";
constexpr int32_t kRandomizerDepth = 9500;
constexpr int32_t kRandomizerBand = 64;
// The views of every room the players play in: the camera object steers the
// camera of view 0, the game's 320 x 180 window on the room, and keeps view 7,
// a 1280 x 720 debug view, hidden unless the debug camera is on. Both ports
// cover the whole window, which is the boot room's size.
constexpr int32_t kGameView = 0;
constexpr int32_t kDebugView = 7;
constexpr int32_t kGameViewWidth = 320, kGameViewHeight = 180;
constexpr int32_t kDebugViewWidth = 1280, kDebugViewHeight = 720;

// The code table, in package order: an entry's position is its code index.
// Only routines that are linked get an entry (the runner refuses an entry
// without a routine); one routine gets one entry however often it is used.
class CodeTable {
public:
    explicit CodeTable(const PackageOptions& options) : m_options(options) {}
    const PackageOptions& Options() const { return m_options; }

    // The code index of the routine the table names `routine`, or -1 when
    // neither it nor a stand-in for it is linked.
    int32_t Bind(const std::string& routine) {
        auto standIn = m_options.standIns.find(routine);
        const std::string& linked = standIn != m_options.standIns.end() ? standIn->second : routine;
        if (CompiledCode_Find(linked.c_str()) == nullptr) return -1;
        auto known = m_indices.find(linked);
        if (known != m_indices.end()) return known->second;
        names.push_back(linked);
        return m_indices[linked] = int32_t(names.size() - 1);
    }

    std::vector<std::string> names;

private:
    const PackageOptions& m_options;
    std::map<std::string, int32_t> m_indices;  // names' positions
};

// Scripts and script files: every linked script routine becomes a script of
// the package (methods, named with '@', are reached through their
// constructors), and every linked script file's top-level code runs at
// start, in the order the routines were linked.
struct Scripts {
    std::vector<pack::ScriptInfo> scripts;
    std::vector<uint32_t> global;
};
Scripts CollectScripts(const Table& table, CodeTable& code) {
    static const std::string kScript = "kwl_Script_";
    static const std::string kGlobal = "kwl_GlobalScript_";
    Scripts out;
    for (int32_t i = 0; i < CompiledCode_Count(); ++i) {
        const std::string name = CompiledCode_Row(i)->name;
        if (name.compare(0, kScript.size(), kScript) == 0 && name.find('@') == std::string::npos) {
            const std::string script = name.substr(kScript.size());
            uint32_t word = uint32_t(code.Bind(name));
            for (const ConstructorRow& c : table.constructors) {
                if (script == c.name) word |= 0x80000000u;  // the constructor mark
            }
            out.scripts.push_back({script, word, false});
        } else if (name.compare(0, kGlobal.size(), kGlobal) == 0) {
            out.global.push_back(uint32_t(code.Bind(name)));
        }
    }
    return out;
}

std::vector<pack::ObjectInfo> Objects(const Table& table, CodeTable& code) {
    std::vector<pack::ObjectInfo> objects(size_t(ObjectCount(table)));
    for (size_t i = 0; i < objects.size(); ++i) objects[i].name = PackageName(table, Kind::Object, int32_t(i));
    for (const ObjectRow& o : table.objects) objects[size_t(o.index)].parent = o.parent;
    for (const ObjectSpriteRow& s : table.objectSprites) {
        if (s.object < 0 || size_t(s.object) >= objects.size()) {
            throw pack::PackError("a sprite is given to object " + std::to_string(s.object) +
                                  ", which the table does not hold");
        }
        objects[size_t(s.object)].sprite = s.sprite;
    }
    for (const FlagRow& f : table.flags) {
        if (f.object < 0 || size_t(f.object) >= objects.size()) {
            throw pack::PackError("flags are given to object " + std::to_string(f.object) +
                                  ", which the table does not hold");
        }
        pack::ObjectInfo& object = objects[size_t(f.object)];
        object.visible = (f.flags & flag::invisible) == 0;
        object.solid = (f.flags & flag::solid) != 0;
        object.persistent = (f.flags & flag::persistent) != 0;
    }
    for (const EventRow& e : table.events) {
        if (e.object < 0 || size_t(e.object) >= objects.size()) {
            throw pack::PackError(std::string("the event ") + e.routine + " belongs to object " +
                                  std::to_string(e.object) + ", which the table does not hold");
        }
        const int32_t index = code.Bind(e.routine);
        objects[size_t(e.object)].events.push_back({e.kind, e.number, index, index >= 0});
    }
    return objects;
}

// One sprite's frames and where each lies on its page.
struct PlacedFrame {
    int32_t page, x, y;
};

// Shelf packing: frames left to right in rows as tall as their tallest
// frame, a new page when a page is full.
class Packer {
public:
    PlacedFrame Place(int32_t width, int32_t height) {
        if (width > kPageWidth || height > kPageMaxHeight) {
            throw pack::PackError("a placeholder sprite of " + std::to_string(width) + " x " +
                                  std::to_string(height) + " does not fit a texture page");
        }
        if (m_x + width > kPageWidth) NextRow();
        if (m_y + height > kPageMaxHeight) {
            ++m_page;
            m_x = m_y = m_rowHeight = 0;
            heights.push_back(0);
        }
        PlacedFrame at{m_page, m_x, m_y};
        m_x += width;
        m_rowHeight = std::max(m_rowHeight, height);
        heights[size_t(m_page)] = std::max(heights[size_t(m_page)], m_y + m_rowHeight);
        return at;
    }
    std::vector<int32_t> heights{0};  // used height of each page

private:
    void NextRow() {
        m_x = 0;
        m_y += m_rowHeight;
        m_rowHeight = 0;
    }
    int32_t m_page = 0, m_x = 0, m_y = 0, m_rowHeight = 0;
};

// The stand-in fonts: each of the game's font indices gets the characters
// 32 to 127 drawn from a 3 x 5 bitmap font, every bitmap pixel a square of
// the font's scale, white on clear, and every other character its
// languages' texts use. The scale grows with the style, so the styles
// measure and draw apart as the game's fonts do.
//
// The writings a font serves, as the game picks a font for a language:
// styles 0 and 1 draw the same font in every language (numbers and the
// texts every language copies from English), styles 2-4 one font per group.
enum class Writing { Shared, English, LatinCyrillic, EastAsian, Arabic };
Writing WritingOf(int language) {
    if (language == text::ZH_HANS || language == text::ZH_HANT || language == text::JA || language == text::KO) {
        return Writing::EastAsian;
    }
    if (language == text::AR) return Writing::Arabic;
    if (language == text::EN_GB || language == text::EN_US) return Writing::English;
    return Writing::LatinCyrillic;
}
struct StandInFont {
    int32_t index;
    int32_t scale;
    Writing writing;
};
constexpr StandInFont kStandInFonts[] = {
    {kFontStyle0, 1, Writing::Shared},         {kFontStyle1, 2, Writing::Shared},
    {kFontEnglish3, 2, Writing::English},      {kFontEnglish4, 3, Writing::English},
    {kFontLatin2, 2, Writing::LatinCyrillic},  {kFontLatin3, 2, Writing::LatinCyrillic},
    {kFontLatin4, 3, Writing::LatinCyrillic},  {kFontEastAsian2, 2, Writing::EastAsian},
    {kFontEastAsian3, 2, Writing::EastAsian},  {kFontEastAsian4, 3, Writing::EastAsian},
    {kFontArabic2, 2, Writing::Arabic},        {kFontArabic3, 2, Writing::Arabic},
    {kFontArabic4, 3, Writing::Arabic},
};
constexpr uint32_t kGlyphFirst = 32;
constexpr uint32_t kGlyphLast = 127;
// What the runner draws for a character a font lacks.
constexpr uint32_t kMissingGlyphChar = 0x25AF;
// The presentation forms the Arabic shaping turns its letters into.
constexpr uint32_t kArabicFormsFirst = 0xFE70;
constexpr uint32_t kArabicFormsLast = 0xFEFC;

// The translation table's own texts, read here from the same rows the game
// builds its table from, so a font covers whatever the texts say now.
struct OwnText {
    int language;
    const char* utf8;
};
#define TEXT(key, language, words) {game::text::language, words},
constexpr OwnText kOwnTexts[] = {
#include "game/scripts/TranslationTexts.def"
#include "game/scripts/TranslationTexts_Menus.def"
#include "game/scripts/TranslationTexts_Places.def"
};
#undef TEXT

void AddCodePoints(const char* utf8, std::set<uint32_t>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        const int extra = *p < 0x80 ? 0 : *p < 0xE0 ? 1 : *p < 0xF0 ? 2 : 3;
        uint32_t c = extra == 0 ? *p : *p & (0x3Fu >> extra);
        ++p;
        for (int k = 0; k < extra && (*p & 0xC0) == 0x80; ++k) c = (c << 6) | (*p++ & 0x3Fu);
        if (c >= kGlyphFirst && c <= 0xFFFF) out.insert(c);
    }
}

// The characters a font of this writing draws: the bitmap font's, the
// missing-character box, the English texts every language copies, and the
// texts of the languages that draw with it.
std::set<uint32_t> CharactersOf(Writing writing) {
    std::set<uint32_t> chars{kMissingGlyphChar};
    for (uint32_t c = kGlyphFirst; c <= kGlyphLast; ++c) chars.insert(c);
    for (const OwnText& t : kOwnTexts) {
        if (t.language == text::EN_GB || (writing != Writing::Shared && WritingOf(t.language) == writing)) {
            AddCodePoints(t.utf8, chars);
        }
    }
    if (writing == Writing::Arabic) {
        for (uint32_t c = kArabicFormsFirst; c <= kArabicFormsLast; ++c) chars.insert(c);
    }
    return chars;
}

// The accented capitals, drawn as their base letter with a mark of two
// bitmap rows above it (a gap row between), or below it for a cedilla.
enum Mark : uint8_t { kGrave = 0x11, kAcute = 0x14, kCircumflex = 0x2A, kTilde = 0x33, kDiaeresis = 0x28,
                      kRing = 0x2F, kDot = 0x10, kBreve = 0x15, kCedilla = 0x1A };
struct Accented {
    uint32_t ch;
    char base;
    Mark mark;
};
constexpr Accented kAccented[] = {
    {0xC0, 'A', kGrave}, {0xC1, 'A', kAcute}, {0xC2, 'A', kCircumflex}, {0xC3, 'A', kTilde},
    {0xC4, 'A', kDiaeresis}, {0xC5, 'A', kRing}, {0xC7, 'C', kCedilla}, {0xC8, 'E', kGrave},
    {0xC9, 'E', kAcute}, {0xCA, 'E', kCircumflex}, {0xCB, 'E', kDiaeresis}, {0xCC, 'I', kGrave},
    {0xCD, 'I', kAcute}, {0xCE, 'I', kCircumflex}, {0xCF, 'I', kDiaeresis}, {0xD1, 'N', kTilde},
    {0xD2, 'O', kGrave}, {0xD3, 'O', kAcute}, {0xD4, 'O', kCircumflex}, {0xD5, 'O', kTilde},
    {0xD6, 'O', kDiaeresis}, {0xD9, 'U', kGrave}, {0xDA, 'U', kAcute}, {0xDB, 'U', kCircumflex},
    {0xDC, 'U', kDiaeresis}, {0xDD, 'Y', kAcute}, {0x11E, 'G', kBreve}, {0x130, 'I', kDot},
    {0x15E, 'S', kCedilla}, {0x401, 'E', kDiaeresis}, {0x407, 'I', kDiaeresis},
};
constexpr int32_t kMarkRows = 2;
constexpr int32_t kMarkedRows = os::kDialogFontHeight + kMarkRows + 1;
// Characters drawn as a bitmap letter as it is (or turned upside down).
struct Borrowed {
    uint32_t ch;
    char from;
    bool turned;
};
constexpr Borrowed kBorrowed[] = {{0xA0, ' ', false}, {0xA1, '!', true}, {0xBF, '?', true}, {0x2019, '\'', false}};
// A full-width stand-in: a box as wide as it is tall, whose inside shows the
// character's 16 bits as a 4 x 4 pattern, so no two characters look alike;
// the ideographic space stays blank.
constexpr int32_t kWideUnits = 5;
constexpr uint32_t kIdeographicSpace = 0x3000;
// The missing-character box, in the bitmap font's layout.
constexpr uint16_t kBoxBits = 0x7B6F;

// One character's place in its font: its kind and size.
struct GlyphPlan {
    const Accented* accented = nullptr;
    uint16_t bits = 0;   // the bitmap of a narrow glyph
    bool wide = false;
};
GlyphPlan PlanOf(uint32_t c) {
    GlyphPlan plan;
    if (c >= kGlyphFirst && c <= kGlyphLast) {
        plan.bits = os::DialogFont_Glyph(c);
        return plan;
    }
    if (c == kMissingGlyphChar) {
        plan.bits = kBoxBits;
        return plan;
    }
    for (const Accented& a : kAccented) {
        if (a.ch == c) {
            plan.accented = &a;
            plan.bits = os::DialogFont_Glyph(uint32_t(a.base));
            return plan;
        }
    }
    for (const Borrowed& b : kBorrowed) {
        if (b.ch != c) continue;
        const uint16_t bits = os::DialogFont_Glyph(uint32_t(b.from));
        constexpr int32_t n = os::kDialogFontWidth * os::kDialogFontHeight;
        for (int32_t i = 0; i < n; ++i) {
            if ((bits & (1u << i)) != 0) plan.bits |= uint16_t(1u << (b.turned ? n - 1 - i : i));
        }
        return plan;
    }
    plan.wide = true;
    return plan;
}

// A font's image and glyph records: each glyph in a cell of the font's
// largest glyph plus a pixel of spacing right and below, so neighbouring
// glyphs never bleed into each other.
struct FontArt {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::vector<pack::FontGlyphInfo> glyphs;
};
FontArt MakeFontArt(const StandInFont& font) {
    const int32_t s = font.scale;
    const std::set<uint32_t> chars = CharactersOf(font.writing);
    std::vector<GlyphPlan> plans;
    bool anyWide = false, anyMarked = false;
    for (uint32_t c : chars) {
        plans.push_back(PlanOf(c));
        anyWide = anyWide || plans.back().wide;
        anyMarked = anyMarked || plans.back().accented != nullptr;
    }
    const int32_t cellW = (anyWide ? kWideUnits : os::kDialogFontWidth) * s + 1;
    const int32_t cellH = (anyMarked ? kMarkedRows : os::kDialogFontHeight) * s + 1;
    const int32_t columns = std::clamp(int32_t(chars.size() + 7) / 8, int32_t(16), kPageWidth / cellW);
    const int32_t rows = (int32_t(chars.size()) + columns - 1) / columns;
    FontArt art;
    art.width = cellW * columns;
    art.height = cellH * rows;
    art.rgba.assign(size_t(art.width) * size_t(art.height) * 4, 0);
    auto plot = [&](int32_t x, int32_t y) {
        uint8_t* p = &art.rgba[(size_t(y) * size_t(art.width) + size_t(x)) * 4];
        p[0] = p[1] = p[2] = p[3] = 0xFF;
    };
    // A bitmap of the 3-pixel-wide layout, rows tall, at (x, y) in units.
    auto bitmap = [&](uint32_t bits, int32_t rowsTall, int32_t x0, int32_t y0) {
        for (int32_t y = 0; y < rowsTall * s; ++y) {
            for (int32_t x = 0; x < os::kDialogFontWidth * s; ++x) {
                if ((bits & (1u << ((y / s) * os::kDialogFontWidth + x / s))) != 0) plot(x0 + x, y0 + y);
            }
        }
    };
    size_t i = 0;
    for (uint32_t c : chars) {
        const GlyphPlan& plan = plans[i];
        const int32_t gx = int32_t(i % size_t(columns)) * cellW, gy = int32_t(i / size_t(columns)) * cellH;
        ++i;
        pack::FontGlyphInfo g;
        g.ch = uint16_t(c);
        g.x = int16_t(gx);
        g.y = int16_t(gy);
        g.w = int16_t(os::kDialogFontWidth * s);
        g.h = int16_t(os::kDialogFontHeight * s);
        if (plan.wide) {
            const int32_t side = kWideUnits * s;
            g.w = g.h = int16_t(side);
            if (c != kIdeographicSpace) {
                const int32_t cell = (side - 2) / 4;
                for (int32_t y = 0; y < side; ++y) {
                    for (int32_t x = 0; x < side; ++x) {
                        const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
                        const int32_t cx = (x - 1) / cell, cy = (y - 1) / cell;
                        const bool inside = !edge && cx < 4 && cy < 4 && (c & (1u << (cy * 4 + cx))) != 0;
                        if (edge || inside) plot(gx + x, gy + y);
                    }
                }
            }
        } else if (plan.accented != nullptr && plan.accented->mark == kCedilla) {
            bitmap(plan.bits, os::kDialogFontHeight, gx, gy);
            bitmap(plan.accented->mark, kMarkRows, gx, gy + (os::kDialogFontHeight + 1) * s);
            g.h = int16_t(kMarkedRows * s);
        } else if (plan.accented != nullptr) {
            bitmap(plan.accented->mark, kMarkRows, gx, gy);
            bitmap(plan.bits, os::kDialogFontHeight, gx, gy + (kMarkRows + 1) * s);
            g.h = int16_t(kMarkedRows * s);
            g.yoffset = int16_t(-(kMarkRows + 1) * s);
        } else {
            bitmap(plan.bits, os::kDialogFontHeight, gx, gy);
        }
        g.shift = int16_t(g.w + 1);
        art.glyphs.push_back(g);
    }
    return art;
}

pack::FontInfo FontRecord(const StandInFont& f, const FontArt& art, pack::Label entry) {
    pack::FontInfo font;
    font.name = "font" + std::to_string(f.index);
    font.typeface = "Stand-in";
    font.size = float(os::kDialogFontHeight * f.scale);
    font.firstWord = kGlyphFirst;
    font.last = art.glyphs.back().ch;
    font.entry = entry;
    font.glyphs = art.glyphs;
    return font;
}

void WriteArt(pack::Builder& builder, const Table& table, int formatVersion) {
    struct Size {
        int32_t width = kDefaultSpriteSize, height = kDefaultSpriteSize, frames = 1;
        bool centred = false;
        double speed = 1;
        bool bottom = false;
        bool placed = false;
        int32_t originX = 0, originY = 0;
    };
    std::vector<Size> sizes(size_t(table.spriteCount));
    for (const SpriteRow& s : table.sprites) {
        if (s.index >= int32_t(sizes.size())) sizes.resize(size_t(s.index) + 1);
        sizes[size_t(s.index)] = {s.width, s.height, s.frames, s.centred, s.speed, s.bottom, s.placed, s.originX, s.originY};
    }

    Packer packer;
    std::vector<std::vector<PlacedFrame>> placed(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        for (int32_t f = 0; f < sizes[i].frames; ++f) placed[i].push_back(packer.Place(sizes[i].width, sizes[i].height));
    }
    std::vector<PlacedFrame> fontPlaced;
    std::vector<FontArt> fontArt;
    for (const StandInFont& f : kStandInFonts) {
        fontArt.push_back(MakeFontArt(f));
        fontPlaced.push_back(packer.Place(fontArt.back().width, fontArt.back().height));
    }
    std::vector<std::vector<uint8_t>> pixels;
    for (int32_t h : packer.heights) pixels.emplace_back(size_t(kPageWidth) * size_t(std::max(h, 1)) * 4, 0);

    std::vector<pack::TexturePageEntryInfo> entries;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const Size& size = sizes[i];
        for (int32_t f = 0; f < size.frames; ++f) {
            const PlacedFrame& at = placed[i][size_t(f)];
            const std::vector<uint8_t> image = PlaceholderImage(int32_t(i), f, size.width, size.height);
            std::vector<uint8_t>& page = pixels[size_t(at.page)];
            for (int32_t row = 0; row < size.height; ++row) {
                std::copy_n(image.begin() + ptrdiff_t(row) * size.width * 4, size_t(size.width) * 4,
                            page.begin() + (ptrdiff_t(at.y + row) * kPageWidth + at.x) * 4);
            }
            pack::TexturePageEntryInfo e;
            e.sourceX = int16_t(at.x);
            e.sourceY = int16_t(at.y);
            e.sourceWidth = e.targetWidth = e.boundingWidth = int16_t(size.width);
            e.sourceHeight = e.targetHeight = e.boundingHeight = int16_t(size.height);
            e.texturePage = int16_t(at.page);
            entries.push_back(e);
        }
    }
    for (size_t i = 0; i < fontPlaced.size(); ++i) {
        const PlacedFrame& at = fontPlaced[i];
        const int32_t width = fontArt[i].width, height = fontArt[i].height;
        const std::vector<uint8_t>& image = fontArt[i].rgba;
        std::vector<uint8_t>& page = pixels[size_t(at.page)];
        for (int32_t row = 0; row < height; ++row) {
            std::copy_n(image.begin() + ptrdiff_t(row) * width * 4, size_t(width) * 4,
                        page.begin() + (ptrdiff_t(at.y + row) * kPageWidth + at.x) * 4);
        }
        pack::TexturePageEntryInfo e;
        e.sourceX = int16_t(at.x);
        e.sourceY = int16_t(at.y);
        e.sourceWidth = e.targetWidth = e.boundingWidth = int16_t(width);
        e.sourceHeight = e.targetHeight = e.boundingHeight = int16_t(height);
        e.texturePage = int16_t(at.page);
        entries.push_back(e);
    }
    const std::vector<pack::Label> frames = pack::WriteTexturePageEntryList(builder, entries);

    std::vector<pack::TexturePageInfo> pages;
    for (size_t p = 0; p < pixels.size(); ++p) {
        pack::TexturePageInfo page;
        page.width = uint32_t(kPageWidth);
        page.height = uint32_t(std::max(packer.heights[p], 1));
        page.image = pack::EncodePng(int(page.width), int(page.height), pixels[p].data());
        if (page.image.empty()) throw pack::PackError("a texture page of the game's art could not be encoded");
        pages.push_back(std::move(page));
    }
    pack::WriteTexturePages(builder, pages);

    // Every sprite: its frames, the origin at its top-left corner (or its
    // centre, its bottom-left corner or a point of its own where the table
    // says so) and a
    // precise mask per frame that covers the whole image.
    std::vector<pack::SpriteInfo> sprites(sizes.size());
    size_t entry = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        pack::SpriteInfo& s = sprites[i];
        s.name = PackageName(table, Kind::Sprite, int32_t(i));
        s.width = sizes[i].width;
        s.height = sizes[i].height;
        if (sizes[i].centred) {
            s.originX = s.width / 2;
            s.originY = s.height / 2;
        }
        if (sizes[i].bottom) s.originY = s.height;
        if (sizes[i].placed) {
            s.originX = sizes[i].originX;
            s.originY = sizes[i].originY;
        }
        s.bboxLeft = 0;
        s.bboxTop = 0;
        s.bboxRight = s.width - 1;
        s.bboxBottom = s.height - 1;
        s.collisionKind = 1;
        // Placeholder sprites show one frame per game frame at image speed 1:
        // the rate the game's animation code counts in (its per-step image
        // speeds are frames per second over 60); a paced one its own rate.
        s.playbackSpeed = sizes[i].speed;
        s.playbackSpeedType = 1;
        const std::vector<uint8_t> mask(size_t((s.width + 7) / 8) * size_t(s.height), 0xFF);
        for (int32_t f = 0; f < sizes[i].frames; ++f) {
            s.frames.push_back(frames[entry++]);
            s.masks.push_back(mask);
        }
    }
    pack::WriteSprites(builder, sprites);

    // The ice tile set, over the first frame of the ice fill's image.
    size_t fillEntry = 0;
    for (size_t i = 0; i < size_t(kSpriteIceFill) && i < sizes.size(); ++i) fillEntry += size_t(sizes[i].frames);
    const Size& fill = sizes.at(size_t(kSpriteIceFill));
    const int32_t tileColumns = fill.width / kIceTile;
    if (tileColumns * (fill.height / kIceTile) <= int32_t(kIceCell)) {
        throw pack::PackError("the ice fill's image is too small for the ice tile set");
    }
    pack::BackgroundInfo iceTiles =
        pack::SimpleTileset("tsIce", kIceTile, kIceTile, tileColumns, tileColumns * (fill.height / kIceTile));
    iceTiles.pageEntry = int32_t(fillEntry);
    pack::WriteBackgrounds(builder, {iceTiles}, frames);

    // The fonts, at their indices; an index no font role names stays an
    // empty slot.
    int32_t fontCount = 0;
    for (const StandInFont& f : kStandInFonts) fontCount = std::max(fontCount, f.index + 1);
    std::vector<pack::FontInfo> fonts(static_cast<size_t>(fontCount));
    for (pack::FontInfo& font : fonts) font.present = false;
    for (size_t i = 0; i < fontPlaced.size(); ++i) {
        fonts[size_t(kStandInFonts[i].index)] = FontRecord(kStandInFonts[i], fontArt[i], frames[entry++]);
    }
    pack::WriteFonts(builder, fonts, formatVersion);

    // The texture groups: the default one, which holds every page, sprite
    // and font, then each group the code prefetches by name, holding none
    // (a prefetch of it finds the group and has nothing left to load).
    pack::TextureGroupSpec all;
    all.name = "Default";
    for (size_t p = 0; p < pixels.size(); ++p) all.pages.push_back(uint32_t(p));
    for (size_t i = 0; i < sizes.size(); ++i) all.sprites.push_back(uint32_t(i));
    for (const StandInFont& f : kStandInFonts) all.fonts.push_back(uint32_t(f.index));
    all.tilesets.push_back(uint32_t(kIceTileset));
    std::vector<pack::TextureGroupSpec> groups{all};
    for (const TextureGroupRow& g : table.textureGroups) {
        pack::TextureGroupSpec named;
        named.name = g.name;
        groups.push_back(named);
    }
    pack::WriteTextureGroups(builder, groups);
}

void WriteSounds(pack::Builder& builder, const Table& table) {
    std::vector<pack::SoundInfo> sounds(size_t(table.soundCount));
    std::vector<std::vector<uint8_t>> data;
    for (size_t i = 0; i < sounds.size(); ++i) {
        sounds[i].name = PackageName(table, Kind::Sound, int32_t(i));
        sounds[i].groupIndex = int32_t(i);
        sounds[i].duration = PlaceholderToneSeconds(int32_t(i));
        data.push_back(PlaceholderTone(int32_t(i)));
    }
    pack::WriteSounds(builder, sounds);
    pack::WriteAudioData(builder, data);
    // The default group and the five the music is kept in, which the game
    // loads as it starts (the stand-in has no sounds in them).
    pack::WriteAudioGroups(builder, {"audiogroup_default", "audiogroup1", "audiogroup2", "audiogroup3",
                                     "audiogroup4", "audiogroup5"});
}

// The stand-in shaders: each draws the sprite's texture times the vertex
// colour (the day-night grading's, the texture alone), and declares its uniforms as vec4s of one constant block (arrays of
// vec4s for more than four floats), so the game can look them up and set them. The vertex stage takes the textured
// format: position, colour, texture coordinate.
// The bytes of one uniform: a vec4 at std140's 16-byte stride.
constexpr uint32_t kUniformBytes = 16;

pack::ShaderInfo StandInShader(const Table& table, int32_t index) {
    pack::ShaderInfo shader = pack::TexturedShader(PackageName(table, Kind::Shader, index));

    std::string block;
    uint32_t size = 0;
    for (const UniformRow& u : table.uniforms) {
        if (u.shader != index) continue;
        const int32_t vectors = (u.floats + 3) / 4;
        if (vectors > 1) {
            shader.pixel.variables.push_back({u.name, 0, size, kUniformBytes * vectors, 1, 4, 1, vectors});
            block += std::string(" vec4 ") + u.name + "[" + std::to_string(vectors) + "];";
        } else {
            shader.pixel.variables.push_back({u.name, 0, size, kUniformBytes, 1, 4, 1, 0});
            block += std::string(" vec4 ") + u.name + ";";
        }
        size += kUniformBytes * uint32_t(vectors);
    }
    std::string glsl = "#version 330 core\n";
    if (!block.empty()) {
        shader.pixel.buffers = {{"ParamsPS0", 0, size}};
        glsl += "layout(std140) uniform ParamsPS0 {" + block + " };\n";
    }
    shader.pixel.samplers = {{"kw_BaseTexture", 0}};
    // The day-night grading is drawn with colour 0: it makes its picture from
    // the texture and its uniforms alone, so its stand-in shows the texture
    // as it is rather than blackening it.
    const char* colour = index == kShaderDayNight ? "" : " * v_Colour";
    glsl +=
        "uniform sampler2D kw_BaseTexture;\n"
        "in vec4 v_Colour;\n"
        "in vec2 v_Texcoord;\n"
        "out vec4 o_Colour;\n";
    if (index == kShaderFog) {
        // The fog shader lays its fog colour over the picture by its
        // intensity: at 0 (the intensity it holds until the game sets one)
        // the picture as it is, at 1 the fog colour alone, as the lightning
        // flash's sheet is drawn in its tint and a silhouette's intensity of
        // 0.9 and more leaves its shape in the fog colour.
        glsl += "void main() { vec4 c = texture(kw_BaseTexture, v_Texcoord) * v_Colour;"
                " o_Colour = vec4(mix(c.rgb, fog_colour.rgb, clamp(intensity.x, 0.0, 1.0)), c.a); }\n";
    } else {
        glsl += "void main() { o_Colour = texture(kw_BaseTexture, v_Texcoord)" + std::string(colour) + "; }\n";
    }
    shader.pixel.glsl = glsl;
    return shader;
}

void WriteShaders(pack::Builder& builder, const Table& table) {
    std::vector<pack::ShaderInfo> shaders;
    for (int32_t i = 0; i < table.shaderCount; ++i) shaders.push_back(StandInShader(table, i));
    for (const UniformRow& u : table.uniforms) {
        if (u.shader < 0 || u.shader >= table.shaderCount) {
            throw pack::PackError(std::string("the uniform ") + u.name + " belongs to shader " +
                                  std::to_string(u.shader) + ", which the table does not hold");
        }
    }
    if (!shaders.empty()) pack::WriteShaders(builder, shaders);
}

// ---- what each kind of room holds ----
//
// Every room of the room list holds what its code needs to run: its
// controllers, the players where players act and ground under them. Each
// instance comes into a room one of three ways: placed in the room by the
// package, carried in from an earlier room (a persistent object the boot
// made or placed), or made by the set-up code of something else in the room.
// The writer places what the table says is placed, unless the room's own
// rows place it already; the rest is listed so that what a room holds can be
// checked against the game's own set-up.

// Kept by every room after the boot: the input object and the persistent
// controllers the boot splash makes.
#define KW_CARRIED                                                                                    \
    {oInputs, Comes::Carried}, {portController, Comes::Carried}, {oMusic, Comes::Carried},            \
        {oSoundManager, Comes::Carried}, {oGUI_Overworld, Comes::Carried}, {oGUI_BehindTransition, Comes::Carried}, \
        {oInstanceBatcher_Objects, Comes::Carried}
// What a room where the players act on foot holds: the player batcher and
// the parallax batcher placed, the first player placed at the start point,
// the stage manager made by the first player's set-up and, by the stage
// manager's set-up, the in-view box, the camera, the second player, the
// day-night controller, the collision-layer controller and the two water
// batchers.
#define KW_ON_FOOT                                                                                     \
    KW_CARRIED, {kPlayerOne, Comes::Placed}, {oInstanceBatcher_Player, Comes::Placed},                \
        {oInstanceBatcher_Parallax, Comes::Placed}, {oStage, Comes::SetUp}, {oStage_InView, Comes::SetUp}, \
        {oCamera, Comes::SetUp}, {kPlayerTwo, Comes::SetUp}, {oDayNight, Comes::SetUp},               \
        {kCollisionLayerController, Comes::SetUp}, {oInstanceBatcher_Water, Comes::SetUp},            \
        {oInstanceBatcher_Water_Front, Comes::SetUp}
// A stage's rooms add the enemy batcher, which runs every enemy's behaviour
// and the marker pass.
#define KW_STAGE KW_ON_FOOT, {oInstanceBatcher_Enemies, Comes::Placed}

const RoomKind kRoomKinds[] = {
    {"unknown", -1, Actor::None, {}},
    // The boot: the splash, the port controller, the input object and the
    // first player, whose buttons are the splash's skip input, with the
    // player batcher that makes it the controlled player. The player stands
    // unseen, held still by the splash's pause, on no ground; its set-up
    // makes the stage manager, whose edge bars meet the room's left and top
    // edges there.
    {"boot", -1, Actor::None,
     {{oSplashScreen, Comes::Placed}, {portController, Comes::Placed}, {oInputs, Comes::Placed},
      {kPlayerOne, Comes::Placed}, {oInstanceBatcher_Player, Comes::Placed}, {oStage, Comes::SetUp}}},
    // A room that only passes the players on: it holds nothing of its own.
    {"pass-through", -1, Actor::None, {KW_CARRIED}},
    {"title", 0, Actor::Players, {KW_ON_FOOT}},
    {"arcade hub", 2, Actor::Players, {KW_STAGE}},
    // A map: the token, and the first player, hidden under it, whose buttons
    // move the token and whose set-up makes the stage manager, which counts
    // the room's frames (the token takes no press in a room's first frames).
    {"overworld", 3, Actor::Token,
     {KW_CARRIED, {kPlayerOne, Comes::Placed}, {oInstanceBatcher_Player, Comes::Placed},
      {oInstanceBatcher_Parallax, Comes::Placed}, {oOverworldPlayer, Comes::Placed}, {oStage, Comes::SetUp}}},
    {"level select", 3, Actor::Players, {KW_ON_FOOT}},
    // A stage, main or secret, ends at its goal pole, which makes its spring.
    {"stage", 4, Actor::Players, {KW_STAGE, {oGoal_Pole, Comes::Placed}}},
    {"bonus", 4, Actor::Players, {KW_STAGE}},
    {"secret exit", 4, Actor::Players, {KW_STAGE, {oGoal_Pole, Comes::Placed}}},
    {"minigame", 4, Actor::Players, {KW_STAGE}},
    {"moth hut", 4, Actor::Players, {KW_STAGE}},
    {"template", 4, Actor::Players, {KW_STAGE}},
    {"test", 4, Actor::Players, {KW_STAGE}},
};

#undef KW_STAGE
#undef KW_ON_FOOT
#undef KW_CARRIED

// Where the players start in a room whose rows place none: on the left of a
// floor along the room's bottom, walled at both sides (the layout of the
// first stage); the overworld token starts on the right.
constexpr int32_t kStartX = 96, kStartY = 592;
constexpr int32_t kFloorTop = 608;
// The floor is as deep as the first stage's, whose room ends under it; a
// taller room is open under its floor, and its rows place the ground of the
// lower part (a stage whose event carries the players down into it).
constexpr int32_t kFloorDepth = 112;
constexpr int32_t kWallWidth = 16;
constexpr int32_t kGroundCell = 16;
constexpr int32_t kTokenX = 1200, kTokenY = 640;
// Where the laid-out enemies of such a room stand: in a row on the floor
// from the second screen's start, then rows above it.
constexpr int32_t kEnemiesX = 240, kEnemySpacing = 48, kEnemiesPerRow = 20;
// The exits a player takes by touching them (the warps, the warps back and
// the stage exit), and the spots the players come back to from a bonus
// room, hover over the floor of such a room, in a row from beyond
// the start towards the goal, their feet kExitHover above the floor: out of
// a walker's reach, in a jump's. A room too narrow for its row is widened.
constexpr int32_t kExitsX = 200, kExitSpacing = 64, kExitHover = 40;
// The goal pole stands at the right wall, far enough in for the spring it
// makes 35 to its left and 20 above itself to lie on the floor, in a
// jump's reach.
constexpr int32_t kGoalFromRight = 80, kSpringAbovePole = 20;
// A room whose edges wrap around (a screen-wrap zone of its rows reaches one
// of its sides) is open at both sides, and its floor reaches this far past
// each: a walker moved across the room by the wrap lands on it.
constexpr int32_t kWrapOverhang = 64;

// A room's kind, told by its name as the room list names its families: s
// and a number a stage, then x a secret exit or b and a number a bonus room;
// s91 to s95 the minigames; w and a number the overworld maps; m0 the arcade
// hub and the other m rooms the moth huts; p a template room; x a test room.
}  // namespace

const RoomKind& KindOf(const std::string& name) {
    auto kind = [](const char* wanted) -> const RoomKind& {
        for (const RoomKind& k : kRoomKinds) {
            if (std::string(k.name) == wanted) return k;
        }
        throw pack::PackError(std::string("the room-kind table has no kind ") + wanted);
    };
    auto digitsFrom = [&name](size_t at) {
        size_t end = at;
        while (end < name.size() && isdigit(static_cast<unsigned char>(name[end])) != 0) ++end;
        return end;
    };
    if (name.empty()) return kind("unknown");
    if (name == "rmBoot") return kind("boot");
    if (name == "sTitle") return kind("title");
    if (name == "sEmpty") return kind("pass-through");
    if (name.compare(0, 12, "sLevelSelect") == 0) return kind("level select");
    if (name == "pOverworld") return kind("overworld");
    if (name[0] == 'w' && digitsFrom(1) == name.size() && name.size() > 1) return kind("overworld");
    if (name == "m0") return kind("arcade hub");
    if (name[0] == 'm') return kind("moth hut");
    if (name[0] == 'p') return kind("template");
    if (name[0] == 'x') return kind("test");
    if (name[0] == 's' && digitsFrom(1) > 1) {
        const size_t end = digitsFrom(1);
        if (end == name.size()) {
            const int number = std::stoi(name.substr(1));
            return kind(number >= 91 && number <= 95 ? "minigame" : "stage");
        }
        if (name[end] == 'x') return kind("secret exit");
        if (name[end] == 'b') return kind("bonus");
    }
    // A room outside the families (a table that renames a room) holds what
    // its rows place.
    return kind("unknown");
}

namespace {

// A room's layer by name.
pack::RoomLayerInfo& Layer(pack::RoomInfo& room, const std::string& name) {
    for (pack::RoomLayerInfo& layer : room.layers) {
        if (layer.name == name) return layer;
    }
    throw pack::PackError("room " + room.name + " has no layer " + name + " for what the table places in it");
}

// A tile layer of the package's one tile set, its cells of kIceTile pixels
// (0 an empty cell), over the room from its top-left corner; a hidden one
// is not drawn until something shows it.
void TileLayer(pack::RoomInfo& room, const char* name, int32_t id, int32_t depth, int32_t columns, int32_t rows,
               const std::vector<uint32_t>& cells, bool hidden = false) {
    pack::RoomLayerInfo layer;
    layer.name = name;
    layer.id = id;
    layer.type = kLayerTilemap;
    layer.depth = depth;
    layer.visible = !hidden;
    layer.tileset = kIceTileset;
    layer.tilemapWidth = columns;
    layer.tilemapHeight = rows;
    layer.encodedCells = pack::EncodeTileCells(cells);
    room.layers.push_back(layer);
}

// A room's tile layers, where the table lays tiles in it: its ice tile
// layer, and each tile layer a row names, in the order the rows first name
// them, with the layer ids from `id` on. A cell is laid wherever a
// rectangle of the layer's rows covers the cell's centre. A layer that a
// hidden row names is kept hidden.
void TileLayers(const Table& table, const RoomRow& r, int32_t id, pack::RoomInfo& room) {
    const int32_t columns = (r.width + kIceTile - 1) / kIceTile, rows = (r.height + kIceTile - 1) / kIceTile;
    const auto nameOf = [](const IceRow& tiles) { return std::string(tiles.layer != nullptr ? tiles.layer : kIceLayer); };
    std::vector<std::string> names;
    for (const IceRow& tiles : table.ice) {
        if (tiles.room == r.index && std::find(names.begin(), names.end(), nameOf(tiles)) == names.end()) {
            names.push_back(nameOf(tiles));
        }
    }
    for (const std::string& name : names) {
        std::vector<uint32_t> cells(size_t(columns) * size_t(rows), 0);
        int32_t depth = kIceDepth;
        bool hidden = false;
        for (const IceRow& tiles : table.ice) {
            if (tiles.room != r.index || nameOf(tiles) != name) continue;
            if (tiles.layer != nullptr) depth = tiles.depth;
            hidden = hidden || tiles.hidden;
            for (int32_t row = 0; row < rows; ++row) {
                const int32_t cy = row * kIceTile + kIceTile / 2;
                if (cy < tiles.y || cy >= tiles.y + tiles.height) continue;
                for (int32_t column = 0; column < columns; ++column) {
                    const int32_t cx = column * kIceTile + kIceTile / 2;
                    if (cx >= tiles.x && cx < tiles.x + tiles.width) {
                        cells[size_t(row) * size_t(columns) + size_t(column)] = kIceCell;
                    }
                }
            }
        }
        TileLayer(room, name.c_str(), id++, depth, columns, rows, cells, hidden);
    }
}

// A room's instance layer by name, made at the depth given where the room
// has none of that name (for an instance that the table puts on a layer of
// its own).
pack::RoomLayerInfo& InstanceLayer(pack::RoomInfo& room, const std::string& name, int32_t depth) {
    for (pack::RoomLayerInfo& layer : room.layers) {
        if (layer.name == name) return layer;
    }
    pack::RoomLayerInfo layer;
    layer.name = name;
    layer.type = kLayerInstances;
    layer.depth = depth;
    for (const pack::RoomLayerInfo& other : room.layers) layer.id = std::max(layer.id, other.id + 1);
    room.layers.push_back(layer);
    return room.layers.back();
}

// Views 0 and 7 on, each with the camera the runner makes for a package
// view, and their ports over the window.
void GameViews(pack::RoomInfo& room, int32_t windowWidth, int32_t windowHeight) {
    room.viewsEnabled = true;
    room.views.assign(size_t(kDebugView) + 1, pack::RoomViewInfo{});
    for (int32_t v : {kGameView, kDebugView}) {
        pack::RoomViewInfo& view = room.views[size_t(v)];
        view.visible = v == kGameView;
        view.width = v == kGameView ? kGameViewWidth : kDebugViewWidth;
        view.height = v == kGameView ? kGameViewHeight : kDebugViewHeight;
        view.portWidth = windowWidth;
        view.portHeight = windowHeight;
    }
}

// Which objects belong to a family: its parent object and the descendants.
std::vector<bool> Family(const Table& table, int32_t root) {
    std::vector<int32_t> parent(size_t(ObjectCount(table)), noParent);
    for (const ObjectRow& o : table.objects) parent[size_t(o.index)] = o.parent;
    std::vector<bool> member(parent.size(), false);
    for (size_t i = 0; i < parent.size(); ++i) {
        int32_t at = int32_t(i);
        for (int depth = 0; at >= 0 && size_t(at) < parent.size() && depth < 32; ++depth) {
            if (at == root) {
                member[i] = true;
                break;
            }
            at = parent[size_t(at)];
        }
    }
    return member;
}

// A room's instance of `object`, at (x, y), scaled, last in its creation
// order, with the next free id.
void Place(pack::RoomInfo& room, int32_t object, int32_t x, int32_t y, float xScale, float yScale, int32_t* nextId,
           const std::set<int32_t>& given, int32_t* lastId) {
    while (given.count(*nextId) != 0) ++*nextId;
    pack::RoomInstanceInfo inst;
    inst.x = x;
    inst.y = y;
    inst.xScale = xScale;
    inst.yScale = yScale;
    inst.object = object;
    inst.id = (*nextId)++;
    *lastId = std::max(*lastId, inst.id);
    room.instances.push_back(inst);
    room.creationOrder.push_back(inst.id);
    Layer(room, kPlacedLayer).instanceIds.push_back(inst.id);
}

// A solid block of stand-in ground and the scenery that shows it.
void Ground(pack::RoomInfo& room, int32_t x, int32_t y, int32_t width, int32_t height, int32_t* nextId,
            const std::set<int32_t>& given, int32_t* lastId) {
    const float xScale = float(width) / kGroundCell, yScale = float(height) / kGroundCell;
    Place(room, pSolid, x, y, xScale, yScale, nextId, given, lastId);
    pack::RoomSpriteInfo sprite;
    sprite.name = "ground" + std::to_string(Layer(room, kGroundLayer).sprites.size());
    sprite.sprite = sGround;
    sprite.x = x;
    sprite.y = y;
    sprite.xScale = xScale;
    sprite.yScale = yScale;
    Layer(room, kGroundLayer).sprites.push_back(sprite);
}

// The box of an object's sprite, from the instance's place: its size and
// where its top-left corner lies (a plain 16 x 16 where the table gives
// none).
struct Shape {
    int32_t width = kDefaultSpriteSize, height = kDefaultSpriteSize;
    int32_t left = 0, top = 0;
};
Shape ShapeOf(const Table& table, int32_t object) {
    Shape shape;
    for (const ObjectSpriteRow& o : table.objectSprites) {
        if (o.object != object) continue;
        for (const SpriteRow& s : table.sprites) {
            if (s.index != o.sprite) continue;
            shape.width = s.width;
            shape.height = s.height;
            if (s.centred) shape.left = -s.width / 2, shape.top = -s.height / 2;
            if (s.bottom) shape.top = -s.height;
        }
    }
    return shape;
}

// Whether a screen-wrap zone of the room's rows reaches one of its sides.
bool WrapsAround(const Table& table, const pack::RoomInfo& room) {
    const Shape shape = ShapeOf(table, oEvent_ScreenWrap);
    for (const pack::RoomInstanceInfo& i : room.instances) {
        if (i.object != oEvent_ScreenWrap) continue;
        const float left = float(i.x) + float(shape.left) * i.xScale;
        if (left <= 0 || left + float(shape.width) * i.xScale >= float(room.width)) return true;
    }
    return false;
}

// The placement layer of a room whose instances the randomizer moves, over
// the ground the room holds (its blocks of object pSolid).
void RandomizerLayer(const Table& table, pack::RoomInfo& room) {
    const int32_t columns = (room.width + kIceTile - 1) / kIceTile, rows = (room.height + kIceTile - 1) / kIceTile;
    if (columns <= 0 || rows <= 0) return;
    struct Box {
        int32_t left, top, right, bottom;
    };
    std::vector<Box> ground;
    const Shape shape = ShapeOf(table, pSolid);
    for (const pack::RoomInstanceInfo& i : room.instances) {
        if (i.object != pSolid) continue;
        const int32_t left = i.x + int32_t(float(shape.left) * i.xScale);
        const int32_t top = i.y + int32_t(float(shape.top) * i.yScale);
        ground.push_back({left, top, left + int32_t(float(shape.width) * i.xScale),
                          top + int32_t(float(shape.height) * i.yScale)});
    }
    if (ground.empty()) return;
    std::vector<uint32_t> cells(size_t(columns) * size_t(rows), 0);
    const auto inGround = [&ground](int32_t x, int32_t y) {
        for (const Box& b : ground) {
            if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return true;
        }
        return false;
    };
    for (int32_t row = 0; row < rows; ++row) {
        const int32_t cy = row * kIceTile + kIceTile / 2;
        for (int32_t column = 0; column < columns; ++column) {
            const int32_t cx = column * kIceTile + kIceTile / 2;
            bool over = false;
            for (const Box& b : ground) {
                over = over || (cx >= b.left && cx < b.right && cy < b.top && cy >= b.top - kRandomizerBand);
            }
            if (over && !inGround(cx, cy)) cells[size_t(row) * size_t(columns) + size_t(column)] = kIceCell;
        }
    }
    int32_t id = 1;
    for (const pack::RoomLayerInfo& l : room.layers) id = std::max(id, l.id + 1);
    TileLayer(room, kRandomizerLayer, id, kRandomizerDepth, columns, rows, cells);
}

// The walk-reached exits of a room, laid out by the writer (by their place
// in its instance list), and its laid-out enemies.
struct LaidOut {
    std::vector<size_t> enemies, exits;
};

// Lays in what the room's kind places and its own rows do not: the
// controllers, and where players act the first player (or the overworld
// token) at the start point, the players on a floor between two walls, the
// exits hovering over it and the goal at its end.
void Furnish(const Table& table, pack::RoomInfo& room, const RoomKind& kind, const LaidOut& laidOut,
             int32_t* nextId, const std::set<int32_t>& given, int32_t* lastId) {
    const std::vector<size_t>& enemies = laidOut.enemies;
    auto holds = [&room](int32_t object) {
        for (const pack::RoomInstanceInfo& i : room.instances) {
            if (i.object == object) return true;
        }
        return false;
    };
    for (const Held& h : kind.holds) {
        if (h.how != Comes::Placed || holds(h.object)) continue;
        if (h.object == kPlayerOne && kind.actor == Actor::Token) {
            // On a map the player stands where the token starts, which hides it.
            Place(room, kPlayerOne, kTokenX, kTokenY, 1, 1, nextId, given, lastId);
        } else if (h.object == kPlayerOne && kind.actor == Actor::Players) {
            room.width = std::max(room.width, kExitsX + int32_t(laidOut.exits.size()) * kExitSpacing + kGoalFromRight);
            Place(room, kPlayerOne, kStartX, kStartY, 1, 1, nextId, given, lastId);
            const int32_t floorDepth = std::min(room.height - kFloorTop, kFloorDepth);
            if (WrapsAround(table, room)) {
                Ground(room, -kWrapOverhang, kFloorTop, room.width + 2 * kWrapOverhang, floorDepth, nextId, given,
                       lastId);
            } else {
                Ground(room, 0, kFloorTop, room.width, floorDepth, nextId, given, lastId);
                Ground(room, 0, 0, kWallWidth, kFloorTop, nextId, given, lastId);
                Ground(room, room.width - kWallWidth, 0, kWallWidth, kFloorTop, nextId, given, lastId);
            }
            // The enemies the writer lays out stand on the floor ahead of the
            // players, where the stage manager brings them into play.
            for (size_t k = 0; k < enemies.size(); ++k) {
                pack::RoomInstanceInfo& enemy = room.instances[enemies[k]];
                enemy.x = kEnemiesX + int32_t(k % kEnemiesPerRow) * kEnemySpacing;
                enemy.y = kFloorTop - kGroundCell - int32_t(k / kEnemiesPerRow) * kEnemySpacing;
            }
            for (size_t k = 0; k < laidOut.exits.size(); ++k) {
                pack::RoomInstanceInfo& exit = room.instances[laidOut.exits[k]];
                const Shape shape = ShapeOf(table, exit.object);
                exit.x = kExitsX + int32_t(k) * kExitSpacing - shape.left;
                exit.y = kFloorTop - kExitHover - shape.height - shape.top;
            }
        } else if (h.object == oGoal_Pole) {
            const Shape spring = ShapeOf(table, oGoal_Spring);
            Place(room, oGoal_Pole, room.width - kGoalFromRight,
                  kFloorTop - spring.height - spring.top + kSpringAbovePole, 1, 1, nextId, given, lastId);
        } else if (h.object == oOverworldPlayer) {
            Place(room, oOverworldPlayer, kTokenX, kTokenY, 1, 1, nextId, given, lastId);
        } else {
            Place(room, h.object, 0, 0, 1, 1, nextId, given, lastId);
        }
    }
}

std::vector<pack::RoomInfo> Rooms(const Table& table, CodeTable& code, int32_t* lastId) {
    int32_t count = 0;
    for (const RoomRow& r : table.rooms) count = std::max(count, r.index + 1);
    // The window takes the boot room's size (the first room's).
    int32_t windowWidth = 0, windowHeight = 0;
    for (const RoomRow& r : table.rooms) {
        if (r.index == 0) windowWidth = r.width, windowHeight = r.height;
    }
    std::vector<pack::RoomInfo> rooms(static_cast<size_t>(count));
    for (pack::RoomInfo& room : rooms) room.present = false;
    for (const RoomRow& r : table.rooms) {
        pack::RoomInfo& room = rooms[size_t(r.index)];
        room.present = true;
        room.name = r.name;
        room.caption = r.name;
        room.width = r.width;
        room.height = r.height;
        room.speed = 60;
        if (r.hasCode) room.creationCode = code.Bind(std::string("kwl_Room_") + r.name + "_Create");
        // Every room but the boot room may hold the players, whose stage
        // set-up brings the camera object and its views.
        if (r.hasCode) {
            GameViews(room, windowWidth > 0 ? windowWidth : r.width, windowHeight > 0 ? windowHeight : r.height);
        }
        pack::RoomLayerInfo backdrop;
        backdrop.name = kBackdropLayer;
        backdrop.type = kLayerBackground;
        backdrop.depth = kBackdropDepth;
        backdrop.background.colour = kBackdropColour;
        // Every room gets the stage layers: any room may hold a player, and
        // the stage set-up it brings makes its particle systems on them.
        int32_t id = 1;
        const auto instanceLayers = [&room, &id](const auto& list) {
            for (const StageLayer& l : list) {
                pack::RoomLayerInfo layer;
                layer.name = l.name;
                layer.id = id++;
                layer.type = kLayerInstances;
                layer.depth = l.depth;
                room.layers.push_back(layer);
            }
        };
        instanceLayers(kStageLayers);
        if (std::string(KindOf(r.name).name) == "bonus") instanceLayers(kBonusBackgroundLayers);
        if (HasNearBackground(r.name)) instanceLayers(kStageBackgroundLayers);
        pack::RoomLayerInfo ground;
        ground.name = kGroundLayer;
        ground.id = id;
        ground.type = kLayerAssets;
        ground.depth = kGroundDepth;
        room.layers.push_back(ground);
        backdrop.id = id + 1;
        int32_t nextLayer = id + 2;
        const std::string kindName = KindOf(r.name).name;
        if (kindName == "bonus" || kindName == "title" || HasNearBackground(r.name)) {
            pack::RoomLayerInfo colour;
            colour.name = kColourLayer;
            colour.id = nextLayer++;
            colour.type = kLayerBackground;
            colour.depth = kColourDepth;
            colour.background.colour = kColourStart;
            colour.background.visible = false;
            room.layers.push_back(colour);
        }
        room.layers.push_back(backdrop);
        TileLayers(table, r, nextLayer, room);
    }

    // Ids the table gives are kept; the others take the free ids in order.
    std::set<int32_t> given;
    for (const InstanceRow& i : table.instances) {
        if (i.id != 0) given.insert(i.id);
    }
    int32_t nextId = kFirstInstanceId;
    *lastId = kFirstInstanceId;
    // Per room, the enemies and the exits the writer lays out (by their place
    // in the room's instance list).
    std::vector<LaidOut> laidOut(rooms.size());
    const std::vector<bool> enemy = Family(table, pEnemy_1_Collision);
    std::vector<bool> exitObject(enemy.size(), false);
    for (int32_t e : {oRoomWarp, oBonus_Warp, oBonus_Warpback, kBonusReturnPoint, oWarpBack, oExitStage}) {
        if (size_t(e) < exitObject.size()) exitObject[size_t(e)] = true;
    }
    // Water bodies stand on the water-front layer: the stage manager's
    // set-up keeps the front bodies and removes the rear ones.
    const std::vector<bool> water = Family(table, kWaterBodies);
    const PackageOptions& options = code.Options();
    // Per room, where each creation code's instance stands in its list, the
    // codes left out, and the markers laid over one of them: each marker
    // takes its instance's spot once the writer has laid the room out.
    std::vector<std::map<int32_t, size_t>> byCode(rooms.size());
    std::vector<std::set<int32_t>> codesLeftOut(rooms.size());
    std::vector<std::vector<std::pair<size_t, size_t>>> markersOver(rooms.size());
    for (const InstanceRow& i : table.instances) {
        if (i.room < 0 || i.room >= count || !rooms[size_t(i.room)].present) {
            throw pack::PackError("an instance is placed in room " + std::to_string(i.room) +
                                  ", which the table does not hold");
        }
        pack::RoomInfo& room = rooms[size_t(i.room)];
        size_t overIndex = 0;
        if (i.over != noCode) {
            // A marker over an instance left out of the room is left out too.
            if (codesLeftOut[size_t(i.room)].count(i.over) != 0) continue;
            const auto target = byCode[size_t(i.room)].find(i.over);
            if (target == byCode[size_t(i.room)].end()) {
                throw pack::PackError("a marker in room " + room.name + " lies over routine " +
                                      std::to_string(i.over) + ", which no earlier row of the room places");
            }
            overIndex = target->second;
        }
        int32_t id = i.id;
        if (id == 0) {
            while (given.count(nextId) != 0) ++nextId;
            id = nextId++;
        }
        const bool leftOut = options.leftOutIds.count(i.id) != 0 ||
                             (i.creationCode != noCode && options.leftOutCode.count({i.room, i.creationCode}) != 0);
        if (leftOut) {
            if (i.creationCode != noCode) codesLeftOut[size_t(i.room)].insert(i.creationCode);
            continue;
        }
        *lastId = std::max(*lastId, id);
        if (i.creationCode != noCode) byCode[size_t(i.room)][i.creationCode] = room.instances.size();
        if (i.over != noCode) markersOver[size_t(i.room)].push_back({room.instances.size(), overIndex});
        const Position at = i.placed ? Position{i.x, i.y} : LayOut(int32_t(room.instances.size()), room.width);
        if (!i.placed && i.object >= 0 && size_t(i.object) < enemy.size()) {
            if (enemy[size_t(i.object)]) laidOut[size_t(i.room)].enemies.push_back(room.instances.size());
            if (exitObject[size_t(i.object)]) laidOut[size_t(i.room)].exits.push_back(room.instances.size());
        }
        pack::RoomInstanceInfo inst;
        inst.x = at.x;
        inst.y = at.y;
        inst.xScale = float(i.xScale);
        inst.yScale = float(i.yScale);
        inst.angle = float(i.angle);
        inst.object = i.object;
        inst.id = id;
        if (i.creationCode != noCode) {
            inst.creationCode =
                code.Bind("kwl_RoomCC_" + room.name + "_" + std::to_string(i.creationCode) + "_Create");
        }
        room.instances.push_back(inst);
        room.creationOrder.push_back(id);
        const bool isWater = i.object >= 0 && size_t(i.object) < water.size() && water[size_t(i.object)];
        if (i.layer != nullptr) {
            InstanceLayer(room, i.layer, i.layerDepth).instanceIds.push_back(id);
        } else {
            Layer(room, isWater ? kWaterFrontLayer : kPlacedLayer).instanceIds.push_back(id);
        }
    }
    if (!options.bareRooms) {
        for (pack::RoomInfo& room : rooms) {
            if (room.present) {
                Furnish(table, room, KindOf(room.name), laidOut[size_t(&room - rooms.data())], &nextId, given, lastId);
            }
        }
    }
    // Each marker laid over an instance covers it: the two shapes share
    // their top-left corner.
    for (size_t r = 0; r < rooms.size(); ++r) {
        for (const auto& [markerIndex, targetIndex] : markersOver[r]) {
            pack::RoomInstanceInfo& marker = rooms[r].instances[markerIndex];
            const pack::RoomInstanceInfo& target = rooms[r].instances[targetIndex];
            const Shape markerShape = ShapeOf(table, marker.object);
            const Shape targetShape = ShapeOf(table, target.object);
            marker.x = target.x + targetShape.left - markerShape.left;
            marker.y = target.y + targetShape.top - markerShape.top;
        }
    }
    // The rooms the randomizer's orders send the players to: the stages,
    // their secret exits and the bonus rooms.
    for (pack::RoomInfo& room : rooms) {
        if (!room.present) continue;
        const std::string kind = KindOf(room.name).name;
        if (kind == "stage" || kind == "secret exit" || kind == "bonus") RandomizerLayer(table, room);
    }
    for (const SceneryRow& s : table.scenery) {
        if (s.room < 0 || s.room >= count || !rooms[size_t(s.room)].present) {
            throw pack::PackError("scenery is placed in room " + std::to_string(s.room) +
                                  ", which the table does not hold");
        }
        pack::RoomInfo& room = rooms[size_t(s.room)];
        pack::RoomSpriteInfo sprite;
        sprite.name = "ground" + std::to_string(Layer(room, kGroundLayer).sprites.size());
        sprite.sprite = s.sprite;
        sprite.x = s.x;
        sprite.y = s.y;
        sprite.xScale = float(s.xScale);
        sprite.yScale = float(s.yScale);
        Layer(room, kGroundLayer).sprites.push_back(sprite);
    }
    return rooms;
}

}  // namespace

Position LayOut(int32_t k, int32_t roomWidth) {
    const int32_t columns = std::max(1, (roomWidth - 2 * kLayoutMargin) / kLayoutCell);
    return {kLayoutMargin + (k % columns) * kLayoutCell, kLayoutMargin + (k / columns) * kLayoutCell};
}

// The movement paths of the asset table, each in its slot; the slots
// between them stay empty.
static void WritePaths(pack::Builder& builder) {
    struct PathRow {
        int32_t index;
        const char* name;
        std::vector<float> points;
    };
#define PATH(name, index, ...) {index, "path" #index, {__VA_ARGS__}},
    const PathRow rows[] = {
#include "game/assets/Paths.def"
    };
#undef PATH
    pack::PathInfo emptySlot;
    emptySlot.present = false;
    std::vector<pack::PathInfo> paths;
    for (const PathRow& row : rows) {
        if (int32_t(paths.size()) <= row.index) paths.resize(size_t(row.index) + 1, emptySlot);
        pack::PathInfo& path = paths[size_t(row.index)];
        path.present = true;
        path.name = row.name;
        for (size_t i = 0; i + 1 < row.points.size(); i += 2) path.points.push_back({row.points[i], row.points[i + 1], 100});
    }
    pack::WritePaths(builder, paths);
}

void WritePackage(pack::Builder& builder, const Table& table, const PackageOptions& options) {
    CodeTable code(options);
    std::vector<pack::ObjectInfo> objects = Objects(table, code);
    int32_t lastId = 0;
    std::vector<pack::RoomInfo> rooms = Rooms(table, code, &lastId);

    pack::GeneralInfo general;
    general.fileName = "Kilnworks";  // the game's name, shown on the debug overlay
    general.configName = "Default";
    general.projectName = "Kilnworks";
    general.displayName = "Kilnworks";
    if (!rooms.empty()) {
        general.windowWidth = uint32_t(rooms[0].width);
        general.windowHeight = uint32_t(rooms[0].height);
    }
    general.frameRate = 60.0f;
    general.lastObjectId = uint32_t(lastId);
    for (size_t r = 0; r < rooms.size(); ++r) {
        if (rooms[r].present) general.roomOrder.push_back(uint32_t(r));
    }
    pack::WriteGeneral(builder, general);
    const Scripts scripts = CollectScripts(table, code);
    pack::WriteCode(builder, code.names, general.formatVersion);
    if (!scripts.scripts.empty()) pack::WriteScripts(builder, scripts.scripts);
    if (!scripts.global.empty()) pack::WriteGlobalCode(builder, scripts.global);
    WriteArt(builder, table, general.formatVersion);
    WriteSounds(builder, table);
    WriteShaders(builder, table);
    WritePaths(builder);
    pack::WriteObjects(builder, objects, general.formatVersion);
    pack::WriteRooms(builder, rooms);
}

namespace {

// ---- the package cache of test programs ----
//
// Every test of a program starts a process of its own, and laying the package
// out costs more than the rest of a short test's start. The first process to
// build a package for a set of options keeps it in a file beside the program;
// the others read it. A file's name holds a stamp of the build it came from
// (the program and the library that holds the asset table, their sizes and
// times, and the routines linked in) and of the options, so a rebuilt program
// or other options never read a stale package.

uint64_t Fnv(uint64_t h, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}
uint64_t FnvText(uint64_t h, const std::string& text) { return Fnv(h, text.c_str(), text.size() + 1); }
uint64_t FnvFile(uint64_t h, const char* path) {
    struct stat st {};
    if (path == nullptr || stat(path, &st) != 0) return Fnv(h, "?", 1);
    h = Fnv(h, &st.st_dev, sizeof st.st_dev);
    h = Fnv(h, &st.st_ino, sizeof st.st_ino);
    h = Fnv(h, &st.st_size, sizeof st.st_size);
    h = Fnv(h, &st.st_mtim.tv_sec, sizeof st.st_mtim.tv_sec);
    return Fnv(h, &st.st_mtim.tv_nsec, sizeof st.st_mtim.tv_nsec);
}

// The running program's path, or "" when it cannot be told.
std::string ProgramPath() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    path[n] = '\0';
    return path;
}

uint64_t BuildStamp() {
    uint64_t h = 14695981039346656037ull;
    h = FnvFile(h, "/proc/self/exe");
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&assets::Game), &info) != 0) h = FnvFile(h, info.dli_fname);
    const int32_t count = CompiledCode_Count();
    for (int32_t i = 0; i < count; ++i) h = FnvText(h, CompiledCode_Row(i)->name);
    return h;
}

uint64_t OptionsStamp(const PackageOptions& options) {
    uint64_t h = 14695981039346656037ull;
    for (const auto& [routine, standIn] : options.standIns) h = FnvText(FnvText(h, routine), standIn);
    h = Fnv(h, "|", 1);
    for (const auto& [room, code] : options.leftOutCode) {
        h = Fnv(h, &room, sizeof room);
        h = Fnv(h, &code, sizeof code);
    }
    h = Fnv(h, "|", 1);
    for (int32_t id : options.leftOutIds) h = Fnv(h, &id, sizeof id);
    h = Fnv(h, options.bareRooms ? "b" : "f", 1);
    return h;
}

// The cache file for options, or "" when the program's path is unknown. Each
// program has a folder of its own, .package-cache/<program> beside it.
std::string CachePath(const PackageOptions& options, std::string* folder, std::string* stampPrefix) {
    const std::string program = ProgramPath();
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos) return {};
    static const uint64_t build = BuildStamp();
    char name[64];
    snprintf(name, sizeof name, "%016llx-", static_cast<unsigned long long>(build));
    *stampPrefix = name;
    const std::string top = program.substr(0, slash) + "/.package-cache";
    mkdir(top.c_str(), 0755);
    *folder = top + "/" + program.substr(slash + 1);
    snprintf(name, sizeof name, "%016llx.win", static_cast<unsigned long long>(OptionsStamp(options)));
    return *folder + "/" + *stampPrefix + name;
}

bool ReadCached(const std::string& path, std::vector<uint8_t>* out) {
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::vector<uint8_t> bytes;
    uint8_t buffer[1 << 16];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    const bool ok = ferror(file) == 0 && bytes.size() >= 8 && memcmp(bytes.data(), "FORM", 4) == 0;
    fclose(file);
    if (ok) *out = std::move(bytes);
    return ok;
}

// Writes through a temporary file renamed into place, so that a reader never
// sees a half-written package; files of other builds, and temporary files a
// killed writer of another build left, are removed.
void WriteCached(const std::string& folder, const std::string& stampPrefix, const std::string& path,
                 const std::vector<uint8_t>& bytes) {
    mkdir(folder.c_str(), 0755);
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name.compare(0, stampPrefix.size(), stampPrefix) != 0) {
                unlink((folder + "/" + name).c_str());
            }
        }
        closedir(dir);
    }
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    const bool complete = close(fd) == 0 && done == bytes.size();
    if (!complete || rename(temporary.c_str(), path.c_str()) != 0) unlink(temporary.c_str());
}

}  // namespace

std::vector<uint8_t> BuildPackage(const PackageOptions& options) {
    // The package depends only on the linked routines and the options: a
    // test program that starts many runs on it lays it out once for each,
    // and its processes share it through the cache above.
    using Key = std::tuple<int32_t, std::map<std::string, std::string>, std::set<std::pair<int32_t, int32_t>>,
                           std::set<int32_t>, bool>;
    static std::mutex lock;
    static std::map<Key, std::vector<uint8_t>> built;
    std::lock_guard<std::mutex> hold(lock);
    Key key{CompiledCode_Count(), options.standIns, options.leftOutCode, options.leftOutIds, options.bareRooms};
    auto it = built.find(key);
    if (it == built.end()) {
        std::string folder, stampPrefix;
        const std::string path = CachePath(options, &folder, &stampPrefix);
        std::vector<uint8_t> bytes;
        if (path.empty() || !ReadCached(path, &bytes)) {
            pack::Builder builder;
            WritePackage(builder, assets::Game(), options);
            bytes = builder.Build();
            if (!path.empty()) WriteCached(folder, stampPrefix, path, bytes);
        }
        it = built.emplace(std::move(key), std::move(bytes)).first;
    }
    return it->second;
}

}  // namespace game
