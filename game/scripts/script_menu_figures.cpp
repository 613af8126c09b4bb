// The script file script_menu, its action-figure catalogue: the 64 figures
// the arcade sells, each with its price, name, poses, placement and box, and
// the progress that opens each group of them.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::kSpriteFigure0Pose1;
using game::assets::kSpriteFigure1Pose1;
using game::assets::kSpriteFigure1Pose2;
using game::assets::kSpriteFigure2Pose1;
using game::assets::kSpriteFigure3Pose1;
using game::assets::kSpriteFigure3Pose2;
using game::assets::kSpriteFigure3Pose3;
using game::assets::kSpriteFigure4Pose1;
using game::assets::kSpriteFigure4Pose2;
using game::assets::kSpriteFigure5Pose1;
using game::assets::kSpriteFigure5Pose2;
using game::assets::kSpriteFigure5Pose3;
using game::assets::kSpriteFigure6Pose1;
using game::assets::kSpriteFigure6Pose2;
using game::assets::kSpriteFigure7Pose1;
using game::assets::kSpriteFigure7Pose2;
using game::assets::kSpriteFigure8Pose1;
using game::assets::kSpriteFigure8Pose2;
using game::assets::kSpriteFigure9Pose1;
using game::assets::kSpriteFigure9Pose2;
using game::assets::kSpriteFigure10Pose1;
using game::assets::kSpriteFigure10Pose2;
using game::assets::kSpriteFigure10Pose3;
using game::assets::kSpriteFigure11Pose1;
using game::assets::kSpriteFigure11Pose2;
using game::assets::kSpriteFigure11Pose3;
using game::assets::kSpriteFigure12Pose1;
using game::assets::kSpriteFigure12Pose2;
using game::assets::kSpriteFigure12Pose3;
using game::assets::kSpriteFigure13Pose1;
using game::assets::kSpriteFigure13Pose2;
using game::assets::kSpriteFigure14Pose1;
using game::assets::kSpriteFigure14Pose2;
using game::assets::kSpriteFigure15Pose1;
using game::assets::kSpriteFigure15Pose2;
using game::assets::kSpriteFigure15Pose3;
using game::assets::kSpriteFigure16Pose1;
using game::assets::kSpriteFigure16Pose2;
using game::assets::kSpriteFigure17Pose1;
using game::assets::kSpriteFigure18Pose1;
using game::assets::kSpriteFigure18Pose2;
using game::assets::kSpriteFigure18Pose3;
using game::assets::kSpriteFigure19Pose1;
using game::assets::kSpriteFigure19Pose2;
using game::assets::kSpriteFigure20Pose1;
using game::assets::kSpriteFigure21Pose1;
using game::assets::kSpriteFigure21Pose2;
using game::assets::kSpriteFigure21Pose3;
using game::assets::kSpriteFigure22Pose1;
using game::assets::kSpriteFigure22Pose2;
using game::assets::kSpriteFigure22Pose3;
using game::assets::kSpriteFigure23Pose1;
using game::assets::kSpriteFigure23Pose2;
using game::assets::kSpriteFigure23Pose3;
using game::assets::kSpriteFigure24Pose1;
using game::assets::kSpriteFigure24Pose2;
using game::assets::kSpriteFigure24Pose3;
using game::assets::kSpriteFigure25Pose1;
using game::assets::kSpriteFigure26Pose1;
using game::assets::kSpriteFigure26Pose2;
using game::assets::kSpriteFigure27Pose1;
using game::assets::kSpriteFigure27Pose2;
using game::assets::kSpriteFigure28Pose1;
using game::assets::kSpriteFigure28Pose2;
using game::assets::kSpriteFigure28Pose3;
using game::assets::kSpriteFigure29Pose1;
using game::assets::kSpriteFigure29Pose2;
using game::assets::kSpriteFigure29Pose3;
using game::assets::kSpriteFigure30Pose1;
using game::assets::kSpriteFigure31Pose1;
using game::assets::kSpriteFigure32Pose1;
using game::assets::kSpriteFigure32Pose2;
using game::assets::kSpriteFigure32Pose3;
using game::assets::kSpriteFigure33Pose1;
using game::assets::kSpriteFigure33Pose2;
using game::assets::kSpriteFigure33Pose3;
using game::assets::kSpriteFigure34Pose1;
using game::assets::kSpriteFigure34Pose2;
using game::assets::kSpriteFigure35Pose1;
using game::assets::kSpriteFigure35Pose2;
using game::assets::kSpriteFigure35Pose3;
using game::assets::kSpriteFigure36Pose1;
using game::assets::kSpriteFigure36Pose2;
using game::assets::kSpriteFigure36Pose3;
using game::assets::kSpriteFigure37Pose1;
using game::assets::kSpriteFigure37Pose2;
using game::assets::kSpriteFigure37Pose3;
using game::assets::kSpriteFigure38Pose1;
using game::assets::kSpriteFigure38Pose2;
using game::assets::kSpriteFigure39Pose1;
using game::assets::kSpriteFigure39Pose2;
using game::assets::kSpriteFigure39Pose3;
using game::assets::kSpriteFigure40Pose1;
using game::assets::kSpriteFigure40Pose2;
using game::assets::kSpriteFigure40Pose3;
using game::assets::kSpriteFigure41Pose1;
using game::assets::kSpriteFigure42Pose1;
using game::assets::kSpriteFigure42Pose2;
using game::assets::kSpriteFigure42Pose3;
using game::assets::kSpriteFigure43Pose1;
using game::assets::kSpriteFigure44Pose1;
using game::assets::kSpriteFigure44Pose2;
using game::assets::kSpriteFigure44Pose3;
using game::assets::kSpriteFigure45Pose1;
using game::assets::kSpriteFigure45Pose2;
using game::assets::kSpriteFigure46Pose1;
using game::assets::kSpriteFigure46Pose2;
using game::assets::kSpriteFigure47Pose1;
using game::assets::kSpriteFigure48Pose1;
using game::assets::kSpriteFigure48Pose2;
using game::assets::kSpriteFigure49Pose1;
using game::assets::kSpriteFigure49Pose2;
using game::assets::kSpriteFigure50Pose1;
using game::assets::kSpriteFigure50Pose2;
using game::assets::kSpriteFigure50Pose3;
using game::assets::kSpriteFigure51Pose1;
using game::assets::kSpriteFigure51Pose2;
using game::assets::kSpriteFigure52Pose1;
using game::assets::kSpriteFigure52Pose3;
using game::assets::kSpriteFigure53Pose1;
using game::assets::kSpriteFigure53Pose2;
using game::assets::kSpriteFigure54Pose1;
using game::assets::kSpriteFigure54Pose2;
using game::assets::kSpriteFigure54Pose3;
using game::assets::kSpriteFigure55Pose1;
using game::assets::kSpriteFigure55Pose2;
using game::assets::kSpriteFigure56Pose1;
using game::assets::kSpriteFigure56Pose2;
using game::assets::kSpriteFigure56Pose3;
using game::assets::kSpriteFigure57Pose1;
using game::assets::kSpriteFigure57Pose2;
using game::assets::kSpriteFigure57Pose3;
using game::assets::kSpriteFigure58Pose1;
using game::assets::kSpriteFigure58Pose2;
using game::assets::kSpriteFigure59Pose1;
using game::assets::kSpriteFigure59Pose2;
using game::assets::kSpriteFigure60Pose1;
using game::assets::kSpriteFigure60Pose2;
using game::assets::kSpriteFigure61Pose1;
using game::assets::kSpriteFigure61Pose2;
using game::assets::kSpriteFigure62Pose1;
using game::assets::kSpriteFigure62Pose2;
using game::assets::kSpriteFigure63Pose1;
using game::assets::kSpriteFigure63Pose2;
using game::assets::kSpriteFigure63Pose3;

namespace {

// A pose slot without a sprite.
constexpr int32_t kNoPose = -1;

// The price ladder: 20 rungs above nothing up to the top price.
constexpr int kLadderRungs = 20;
constexpr double kTopPrice = 500;
// Coins taken per payment tick: half a rung.
constexpr double kStarSpeedRungs = 0.5;

// One figure: its price rung, name key, three poses, offsets (the y offset
// plus heightFactor times its first pose's height, for the few whose offset
// follows their height), front-layer opacity and box design.
struct Figure {
    // Index into the ladder Run builds, so it must stay within 0 to 20; nothing checks it. The
    // price is 25 times the rung: rung 3 costs 75, rung 15 costs 375.
    int rung;
    // Not an identity: several rows share a key, such as rows 7, 26, 27 and 28 with 286. Tell
    // figures apart by their row, not by this.
    int nameKey;
    // The first pose must be a real sprite, since a -1 in its cell is how a locked figure is
    // marked and a height-based offset measures it. The other two may be kNoPose independently:
    // row 52 has a first and a third pose but no second, so a reader can't stop at the first gap.
    int32_t poses[3];
    // The vertical offset comes from y alone when heightFactor is 0, and from heightFactor times
    // the height plus heightAdd otherwise. The two are not combined: y is ignored in a row with a
    // factor, and heightAdd in a row without one.
    double x, y, heightFactor, heightAdd;
    int front, box;
};
// Row order matters. The ranges in kGroups name figures by their number here, and the last six
// rows are reached by counting back from the end. A row inserted in the middle shifts each later
// figure, so the ranges after it must move too; a row appended at the end shifts what the fromEnd
// counts point at.
const Figure kFigures[] = {
    {1, 309, {kSpriteFigure0Pose1, kNoPose, kNoPose}, 0, 0, 0, 0, 1, 3},
    {1, 310, {kSpriteFigure1Pose1, kSpriteFigure1Pose2, kNoPose}, 0, 0, 0, 0, 1, 3},
    {1, 299, {kSpriteFigure2Pose1, kNoPose, kNoPose}, 0, 0, 0, 0, 1, 3},
    {1, 306, {kSpriteFigure3Pose1, kSpriteFigure3Pose2, kSpriteFigure3Pose3}, 0, 0, 0, 0, 1, 3},
    {2, 301, {kSpriteFigure4Pose1, kSpriteFigure4Pose2, kNoPose}, 0, 0, 0, 0, 1, 3},
    {2, 321, {kSpriteFigure5Pose1, kSpriteFigure5Pose2, kSpriteFigure5Pose3}, 0, 5, 0, 0, 1, 3},
    {2, 322, {kSpriteFigure6Pose1, kSpriteFigure6Pose2, kNoPose}, 0, 0, 0, 0, 1, 3},
    {2, 286, {kSpriteFigure7Pose1, kSpriteFigure7Pose2, kNoPose}, 0, 10, 0, 0, 1, 3},
    {3, 294, {kSpriteFigure8Pose1, kSpriteFigure8Pose2, kNoPose}, 0, 0, 0, 0, 1, 4},
    {3, 293, {kSpriteFigure9Pose1, kSpriteFigure9Pose2, kNoPose}, 0, 0, 0, 0, 1, 4},
    {15, 281, {kSpriteFigure10Pose1, kSpriteFigure10Pose2, kSpriteFigure10Pose3}, 0, 0, 0, 0, 1, 4},
    {15, 282, {kSpriteFigure11Pose1, kSpriteFigure11Pose2, kSpriteFigure11Pose3}, 5, -1, 0, 0, 1, 3},
    {20, 328, {kSpriteFigure12Pose1, kSpriteFigure12Pose2, kSpriteFigure12Pose3}, -5, -10, 0, 0, 1, 4},
    {10, 288, {kSpriteFigure13Pose1, kSpriteFigure13Pose2, kNoPose}, 5, 0, -0.85, -15, 1, 4},
    {10, 290, {kSpriteFigure14Pose1, kSpriteFigure14Pose2, kNoPose}, 0, 0, 0, 0, 1, 3},
    {3, 297, {kSpriteFigure15Pose1, kSpriteFigure15Pose2, kSpriteFigure15Pose3}, 0, -20, 0, 0, 1, 4},
    {4, 314, {kSpriteFigure16Pose1, kSpriteFigure16Pose2, kNoPose}, 0, -1, 0, 0, 0, 6},
    {4, 316, {kSpriteFigure17Pose1, kNoPose, kNoPose}, 3, 5, 0, 0, 1, 6},
    {4, 319, {kSpriteFigure18Pose1, kSpriteFigure18Pose2, kSpriteFigure18Pose3}, 0, -2, 0, 0, 0, 6},
    {4, 315, {kSpriteFigure19Pose1, kSpriteFigure19Pose2, kNoPose}, 0, -15, 0, 0, 1, 6},
    {4, 318, {kSpriteFigure20Pose1, kNoPose, kNoPose}, 0, -2, 0, 0, 0, 6},
    {4, 300, {kSpriteFigure21Pose1, kSpriteFigure21Pose2, kSpriteFigure21Pose3}, 0, 0, 0, 0, 1, 6},
    {10, 304, {kSpriteFigure22Pose1, kSpriteFigure22Pose2, kSpriteFigure22Pose3}, 0, -3, 0, 0, 1, 6},
    {15, 285, {kSpriteFigure23Pose1, kSpriteFigure23Pose2, kSpriteFigure23Pose3}, 0, -25, 0, 0, 1, 5},
    {15, 283, {kSpriteFigure24Pose1, kSpriteFigure24Pose2, kSpriteFigure24Pose3}, 0, 0, 0, 0, 0, 6},
    {10, 289, {kSpriteFigure25Pose1, kNoPose, kNoPose}, -4, 0, -0.25, 5, 1, 5},
    {4, 286, {kSpriteFigure26Pose1, kSpriteFigure26Pose2, kNoPose}, 0, 10, 0, 0, 1, 6},
    {4, 286, {kSpriteFigure27Pose1, kSpriteFigure27Pose2, kNoPose}, 0, 10, 0, 0, 1, 6},
    {4, 286, {kSpriteFigure28Pose1, kSpriteFigure28Pose2, kSpriteFigure28Pose3}, 0, 10, 0, 0, 1, 6},
    {20, 323, {kSpriteFigure29Pose1, kSpriteFigure29Pose2, kSpriteFigure29Pose3}, 0, -1, 0, 0, 0, 6},
    {4, 309, {kSpriteFigure30Pose1, kNoPose, kNoPose}, 0, 0, 0, 0, 0, 7},
    {4, 299, {kSpriteFigure31Pose1, kNoPose, kNoPose}, 0, 0, 0, 0, 1, 7},
    {4, 312, {kSpriteFigure32Pose1, kSpriteFigure32Pose2, kSpriteFigure32Pose3}, 0, 0, 0, 0, 0, 7},
    {4, 313, {kSpriteFigure33Pose1, kSpriteFigure33Pose2, kSpriteFigure33Pose3}, 0, 0, 0, 0, 0, 7},
    {4, 307, {kSpriteFigure34Pose1, kSpriteFigure34Pose2, kNoPose}, 0, 0, 0, 0, 0, 7},
    {5, 296, {kSpriteFigure35Pose1, kSpriteFigure35Pose2, kSpriteFigure35Pose3}, 0, -25, 0, 0, 1, 9},
    {5, 295, {kSpriteFigure36Pose1, kSpriteFigure36Pose2, kSpriteFigure36Pose3}, 0, -30, 0, 0, 1, 9},
    {10, 292, {kSpriteFigure37Pose1, kSpriteFigure37Pose2, kSpriteFigure37Pose3}, 0, 0, 0, 0, 1, 9},
    {5, 320, {kSpriteFigure38Pose1, kSpriteFigure38Pose2, kNoPose}, 0, 0, 0, 0, 1, 8},
    {6, 304, {kSpriteFigure39Pose1, kSpriteFigure39Pose2, kSpriteFigure39Pose3}, 0, 0, 0, 0, 1, 8},
    {15, 284, {kSpriteFigure40Pose1, kSpriteFigure40Pose2, kSpriteFigure40Pose3}, 2, 0, 0, 0, 0, 7},
    {10, 289, {kSpriteFigure41Pose1, kNoPose, kNoPose}, -4, 0, -0.25, 0, 1, 7},
    {20, 327, {kSpriteFigure42Pose1, kSpriteFigure42Pose2, kSpriteFigure42Pose3}, 0, 0, 0, 0, 1, 8},
    {7, 299, {kSpriteFigure43Pose1, kNoPose, kNoPose}, 0, 0, 0, 0, 1, 10},
    {7, 304, {kSpriteFigure44Pose1, kSpriteFigure44Pose2, kSpriteFigure44Pose3}, 0, 0, 0, 0, 1, 10},
    {7, 305, {kSpriteFigure45Pose1, kSpriteFigure45Pose2, kNoPose}, 0, 1, 0, 0, 1, 9},
    {10, 308, {kSpriteFigure46Pose1, kSpriteFigure46Pose2, kNoPose}, 0, -15, 0, 0, 1, 10},
    {8, 311, {kSpriteFigure47Pose1, kNoPose, kNoPose}, 0, 0, 0, 0, 0, 10},
    {8, 302, {kSpriteFigure48Pose1, kSpriteFigure48Pose2, kNoPose}, 0, 0, 0, 0, 1, 10},
    {8, 298, {kSpriteFigure49Pose1, kSpriteFigure49Pose2, kNoPose}, 0, -30, 0, 0, 1, 9},
    {20, 326, {kSpriteFigure50Pose1, kSpriteFigure50Pose2, kSpriteFigure50Pose3}, 0, -32, 0, 0, 1, 10},
    {9, 317, {kSpriteFigure51Pose1, kSpriteFigure51Pose2, kNoPose}, 0, -2, 0, 0, 1, 11},
    {9, 291, {kSpriteFigure52Pose1, kNoPose, kSpriteFigure52Pose3}, 0, 0, 0, 0, 1, 11},
    {10, 303, {kSpriteFigure53Pose1, kSpriteFigure53Pose2, kNoPose}, 0, 0, 0, 0, 1, 3},
    {20, 324, {kSpriteFigure54Pose1, kSpriteFigure54Pose2, kSpriteFigure54Pose3}, 0, -1, 0, 0, 1, 11},
    {20, 325, {kSpriteFigure55Pose1, kSpriteFigure55Pose2, kNoPose}, 0, 0, 0, 0, 1, 3},
    {20, 329, {kSpriteFigure56Pose1, kSpriteFigure56Pose2, kSpriteFigure56Pose3}, 0, 2, 0, 0, 1, 3},
    {20, 330, {kSpriteFigure57Pose1, kSpriteFigure57Pose2, kSpriteFigure57Pose3}, 0, 2, 0, 0, 1, 3},
    {15, 331, {kSpriteFigure58Pose1, kSpriteFigure58Pose2, kNoPose}, 0, 5, 0, 0, 1, 1},
    {15, 332, {kSpriteFigure59Pose1, kSpriteFigure59Pose2, kNoPose}, 0, 5, 0, 0, 1, 1},
    {15, 333, {kSpriteFigure60Pose1, kSpriteFigure60Pose2, kNoPose}, 0, 5, 0, 0, 1, 1},
    {15, 334, {kSpriteFigure61Pose1, kSpriteFigure61Pose2, kNoPose}, 0, 15, 0, 0, 1, 1},
    {15, 335, {kSpriteFigure62Pose1, kSpriteFigure62Pose2, kNoPose}, -35, -20, 0, 0, 1, 1},
    {20, 287, {kSpriteFigure63Pose1, kSpriteFigure63Pose2, kSpriteFigure63Pose3}, 0, -12, 0, 0, 1, 2},
};
// Taken from the table, so the fill loop follows when rows are added. The instance's
// actionfiguresMax does not follow by itself: entry n holds row n only while actionfiguresMax
// equals this count.
constexpr int kFigureCount = sizeof(kFigures) / sizeof(kFigures[0]);

// What opens a group of figures: a moth hut paid in full, a boss stage
// cleared, or the arcade's ceiling secret found. The figures past the grid's
// rows are counted back from the end of the table.
enum class Unlock { Hut, Stage, Secret };
// One test and the figures it governs: an inclusive range, a single figure near the end, or both.
// When the test fails, Run locks all of them together.
struct Group {
    Unlock by;
    // These are entry numbers of actionfiguresInfo, used as they stand and not shifted by
    // actionfiguresMax. A first of -1 switches the range off.
    int first, last;  // figure range, inclusive; -1 for none
    // Subtracted from actionfiguresMax: with 64 entries, 6 means entry 58 and 1 means entry 63,
    // the last.
    int fromEnd;      // a figure counted from the end of the table, 0 for none
    // A stage number, not an index into the clear records; Run converts it first. Hut and secret
    // groups leave it at 0 and it is not read for them.
    int stage;        // the boss stage of a stage test
};
// The order of the Hut rows is significant, because a hut's number is not stored but counted: the
// range 0 to 7 belongs to hut 0, 16 to 22 to hut 1, 30 to 36 to hut 2, 43 to 46 to hut 3 and 51 to
// 53 to hut 4. Stage and Secret rows can stand anywhere between them, as with 37 to 42 before 30
// to 36. The ranges together cover 0 to 57 once each, and the fromEnd counts 6 to 1 cover the
// remaining six.
const Group kGroups[] = {
    {Unlock::Hut, 0, 7, 6, 0},        {Unlock::Stage, 8, 15, 0, 8},   {Unlock::Hut, 16, 22, 5, 0},
    {Unlock::Stage, 23, 29, 0, 18},   {Unlock::Stage, 37, 42, 0, 25}, {Unlock::Hut, 30, 36, 4, 0},
    {Unlock::Hut, 43, 46, 3, 0},      {Unlock::Stage, 47, 50, 0, 34}, {Unlock::Hut, 51, 53, 2, 0},
    {Unlock::Stage, 54, 57, 0, 41},   {Unlock::Secret, -1, -1, 1, 0},
};
// The event flag of the ceiling secret.
constexpr int kCeilingSecretEvent = 3;

// Builds the catalogue in two passes over the menu instance's actionfiguresInfo: each figure is
// first written as if open, then the groups whose progress is missing are locked. The passes can't
// be swapped, as the fill writes the very cell that a lock overwrites.
struct ActionFigures : kwl::Frame {
    void Run();
    // Only the first pose's cell is overwritten. Price, name, later poses and placement stay in
    // the entry, so code that tests for a lock has to look at cell 3.
    void Lock(const Val& entry) { self[actionfiguresInfo][entry][3] = -1; }
};

void ActionFigures::Run() {
    self[coordShift][2][4][3] = 0;
    // One entry more than there are rungs, so that a rung number is its own index and 20 is still
    // inside the array.
    double ladder[kLadderRungs + 1];
    const double step = kTopPrice / kLadderRungs;
    // Counts down from the top price: rung 20 gives 500 - 25 * 0 = 500, rung 10 gives 500 - 25 *
    // 10 = 250 and rung 1 gives 25.
    for (int b = kLadderRungs; b >= 1; --b) ladder[b] = kTopPrice - step * (kLadderRungs - b);
    // The loop stops at rung 1, so without this line the entry would be uninitialised. It is the
    // free rung, which no figure in the table uses at present.
    ladder[0] = 0;
    // 25 * 0.5 = 12.5 coins a tick, so a figure on rung 1 takes 2 ticks to pay and one on rung 20
    // takes 40.
    self[actionfiguresStarSpeed] = step * kStarSpeedRungs;
    // Starts one past the last entry; the loop lowers it before each use. With 64 entries, row 63
    // goes to entry 63 and row 0 to entry 0.
    Val i = self[actionfiguresMax];
    // Runs from the last row to the first, so the highest entry is written first; a GameMaker
    // array grows to the highest index assigned, which gives it its full length at the first
    // write.
    for (int n = kFigureCount - 1; n >= 0; --n) {
        const Figure& f = kFigures[n];
        i -= 1;
        // The highest cell comes first for the same reason: a new row has all ten cells from here
        // on. Its layout is 0 price, 1 name key, 2 name, 3 to 5 poses, 6 and 7 offsets, 8 front
        // opacity, 9 box.
        self[actionfiguresInfo][i][9] = f.box;
        self[actionfiguresInfo][i][0] = ladder[f.rung];
        self[actionfiguresInfo][i][1] = f.nameKey;
        // The text is looked up once per run and stored, so it stays as it is until the catalogue
        // is built again.
        self[actionfiguresInfo][i][2] = Call(translate, f.nameKey);
        for (int p = 0; p < 3; ++p) {
            // An empty slot is stored as a plain -1, without being wrapped as a sprite reference.
            if (f.poses[p] == kNoPose) {
                self[actionfiguresInfo][i][3 + p] = -1;
            } else {
                self[actionfiguresInfo][i][3 + p] = AssetRef(REF_SPRITE, f.poses[p]);
            }
        }
        self[actionfiguresInfo][i][6] = f.x;
        // Exact comparison is fine here, as the factor is a literal copied from the table; only
        // rows 13, 25 and 41 have one.
        if (f.heightFactor != 0) {
            // Reads back the first pose, so it must come after the pose loop and before any lock.
            // For row 13, a sprite 100 pixels high would give 100 * -0.85 - 15 = -100.
            Val h = Call(fn::sprite_get_height, self[actionfiguresInfo][i][3]);
            self[actionfiguresInfo][i][7] = h * f.heightFactor + f.heightAdd;
        } else {
            self[actionfiguresInfo][i][7] = f.y;
        }
        self[actionfiguresInfo][i][8] = f.front;
    }
    // Number of the next hut to test, advanced only by Hut groups.
    int hut = 0;
    for (const Group& group : kGroups) {
        bool open = false;
        switch (group.by) {
        case Unlock::Hut:
            // Open once cell 0 has reached cell 1, equality included: 50 of 50 opens the group, 49
            // of 50 does not.
            open = !Lt(global[g::array_MothHut][hut][0], global[g::array_MothHut][hut][1]);
            // Must advance whether or not the hut is paid, or each later Hut group would test the
            // wrong hut.
            hut += 1;
            break;
        case Unlock::Stage:
            // Any true clear record is enough. The menu's skip-stage outcome raises a record below
            // 2 to 1, so a skipped boss stage opens its figures as well.
            open = IsTrue(global[g::array_StageClears][Call(convert_ToStageClearIndex, group.stage)]);
            break;
        case Unlock::Secret:
            open = IsTrue(global[g::array_Events][kCeilingSecretEvent]);
            break;
        }
        // Nothing needs undoing for an open group: the fill has just rewritten its first poses,
        // which also lifts locks left by an earlier run.
        if (open) continue;
        // The test on first is needed for the secret group: with -1 to -1 the loop would otherwise
        // run once and lock entry -1.
        for (int k = group.first; group.first >= 0 && k <= group.last; ++k) Lock(k);
        // A count of 0 must be skipped, since actionfiguresMax - 0 lies one past the last entry.
        if (group.fromEnd > 0) Lock(self[actionfiguresMax] - group.fromEnd);
    }
}

}  // namespace

// function menu_ActionFigures(): the action-figure page's catalogue, the
// figures whose progress is missing locked.
KWL_ROUTINE_FRAME(kwl_Script_menu_ActionFigures, ActionFigures, 0);
