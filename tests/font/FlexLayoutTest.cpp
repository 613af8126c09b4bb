// The flexbox layout against boxes computed by hand.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "runner/font/FlexLayout.h"

namespace {

// Field order matters: the tests write expected boxes as bare braces, left, top, width, height,
// and a swapped pair would still compile.
struct Box {
    float left, top, width, height;
};

// Owns a tree for one test.
class Tree {
public:
    // Nodes go in creation order, so a parent is freed before its children. That works because
    // freeing a node only detaches its children, which the last test here checks. A node a test
    // frees by itself must first leave the list, or it would be freed twice.
    ~Tree() {
        for (FlexNode* n : nodes) Flex_FreeNode(n);
    }
    // With a parent, the new node goes in at the current child count, that is, at the end, so
    // creation order is also flow order. Without one it stays detached and can serve as a root.
    FlexNode* Node(FlexNode* parent = nullptr) {
        FlexNode* n = Flex_NewNode();
        nodes.push_back(n);
        if (parent != nullptr) Flex_InsertChild(parent, n, Flex_GetChildCount(parent));
        return n;
    }
    // Both sizes are fixed in points, so the default stretch alignment does not change such an
    // item. Tests that want stretching or content sizing use Node and set fewer sizes.
    FlexNode* Sized(FlexNode* parent, float w, float h) {
        FlexNode* n = Node(parent);
        Flex_SetValue(&n->style.width, w, FLEX_UNIT_POINT);
        Flex_SetValue(&n->style.height, h, FLEX_UNIT_POINT);
        return n;
    }
    // Every node made through this tree, attached or not, in creation order. The tree-editing test
    // relies on that order when it erases by index.
    std::vector<FlexNode*> nodes;
};

// The checks are non-fatal, so one wrong box reports all its differing fields at once. Positions
// are expected relative to the parent, not to the root.
void ExpectBox(const FlexNode* n, Box b) {
    EXPECT_FLOAT_EQ(n->layout.left, b.left);
    EXPECT_FLOAT_EQ(n->layout.top, b.top);
    EXPECT_FLOAT_EQ(n->layout.width, b.width);
    EXPECT_FLOAT_EQ(n->layout.height, b.height);
}

// Free space is what remains of the inner width after fixed sizes, bases and margins: 280 - (5 +
// 50) - 40 = 185, split evenly between the two items that grow by 1.
TEST(FlexLayout, RowGrowsItemsIntoTheFreeSpaceInsidePaddingAndMargins) {
    Tree t;
    FlexNode* root = t.Node();
    root->style.flexDirection = FLEX_DIRECTION_ROW;
    Flex_SetValue(&root->style.padding[FLEX_EDGE_ALL], 10, FLEX_UNIT_POINT);
    FlexNode* a = t.Sized(root, 50, 20);
    Flex_SetValue(&a->style.margin[FLEX_EDGE_LEFT], 5, FLEX_UNIT_POINT);
    FlexNode* b = t.Node(root);
    // With no width and no content its basis is 0, so its whole width of 92.5 comes from growing.
    b->style.flexGrow = 1;
    FlexNode* c = t.Node(root);
    Flex_SetValue(&c->style.width, 40, FLEX_UNIT_POINT);
    // Growth is added to the 40 already set, it does not replace it: 40 + 92.5 = 132.5.
    c->style.flexGrow = 1;
    Flex_CalculateLayout(root, 300, 100, FLEX_DIR_LTR);
    // Inner box 280 x 80; 95 used, 185 shared: b 0 + 92.5, c 40 + 92.5.
    ExpectBox(root, {0, 0, 300, 100});
    // Left is the root's padding of 10 plus the item's own margin of 5.
    ExpectBox(a, {15, 10, 50, 20});   // a fixed height is not stretched
    ExpectBox(b, {65, 10, 93, 80});   // 65 .. 157.5 rounded at its edges
    // Rounding applies to edges, not to widths: 157.5 becomes 158 both as the end of b and the
    // start of c, so they meet without a gap. Hence 290 - 158 = 132 here and 158 - 65 = 93 for b,
    // although both grew by the same 92.5.
    ExpectBox(c, {158, 10, 132, 80}); // 157.5 .. 290
    // Measured from the parent's right edge inwards: 300 - 290.
    EXPECT_FLOAT_EQ(c->layout.right, 10);
    EXPECT_FLOAT_EQ(a->layout.margin[FLEX_EDGE_LEFT], 5);
    EXPECT_FLOAT_EQ(root->layout.padding[FLEX_EDGE_TOP], 10);
    EXPECT_FALSE(root->layout.hadOverflow);
}

// The root sets no direction, so this also pins column as the default. Down the main axis 200 -
// 100 leaves 50 above the pair; across, each item gets (200 - 50) / 2 = 75 on its left.
TEST(FlexLayout, ColumnCentresOnBothAxes) {
    Tree t;
    FlexNode* root = t.Node();
    root->style.justifyContent = FLEX_JUSTIFY_CENTER;
    root->style.alignItems = FLEX_ALIGN_CENTER;
    FlexNode* a = t.Sized(root, 50, 50);
    FlexNode* b = t.Sized(root, 50, 50);
    Flex_CalculateLayout(root, 200, 200, FLEX_DIR_LTR);
    ExpectBox(a, {75, 50, 50, 50});
    ExpectBox(b, {75, 100, 50, 50});
}

// Two 20-wide items in 100 leave 60 free, and each mode only differs in where that 60 goes.
TEST(FlexLayout, JustifyContentPlacesTwoItemsInARow) {
    struct Case {
        int32_t justify;
        float first, second;
    };
    // Space-around gives each item 60 / 4 = 15 on both sides, so the second starts at 15 + 20 + 30
    // = 65. Space-evenly makes three equal gaps of 20, so it starts at 20 + 20 + 20 = 60.
    const Case cases[] = {
        {FLEX_JUSTIFY_FLEX_START, 0, 20},     {FLEX_JUSTIFY_CENTER, 30, 50},
        {FLEX_JUSTIFY_FLEX_END, 60, 80},      {FLEX_JUSTIFY_SPACE_BETWEEN, 0, 80},
        {FLEX_JUSTIFY_SPACE_AROUND, 15, 65},  {FLEX_JUSTIFY_SPACE_EVENLY, 20, 60},
    };
    for (const Case& c : cases) {
        // A fresh tree for each case keeps styles and results of the previous one out of the
        // check.
        Tree t;
        FlexNode* root = t.Node();
        root->style.flexDirection = FLEX_DIRECTION_ROW;
        root->style.justifyContent = c.justify;
        FlexNode* a = t.Sized(root, 20, 10);
        FlexNode* b = t.Sized(root, 20, 10);
        Flex_CalculateLayout(root, 100, 10, FLEX_DIR_LTR);
        EXPECT_FLOAT_EQ(a->layout.left, c.first) << c.justify;
        EXPECT_FLOAT_EQ(b->layout.left, c.second) << c.justify;
    }
}

TEST(FlexLayout, ReverseDirectionsAndRightToLeftRunFromTheOtherEnd) {
    Tree t;
    FlexNode* root = t.Node();
    root->style.flexDirection = FLEX_DIRECTION_ROW;
    FlexNode* a = t.Sized(root, 20, 10);
    FlexNode* b = t.Sized(root, 30, 10);
    // Right-to-left turns a plain row around: the first item ends at 100, so it starts at 80, and
    // the 30-wide one ends there and starts at 50.
    Flex_CalculateLayout(root, 100, 10, FLEX_DIR_RTL);
    EXPECT_FLOAT_EQ(a->layout.left, 80);
    EXPECT_FLOAT_EQ(b->layout.left, 50);
    // The direction passed for the root reaches the children's results, as the item sets none
    // itself.
    EXPECT_EQ(a->layout.direction, FLEX_DIR_RTL);
    // The same tree is laid out again with new styles, so results of the first pass must not
    // linger. The items stack up from the bottom of 100: 100 - 10 = 90, then 80.
    root->style.flexDirection = FLEX_DIRECTION_COLUMN_REVERSE;
    Flex_CalculateLayout(root, 100, 100, FLEX_DIR_LTR);
    EXPECT_FLOAT_EQ(a->layout.top, 90);
    EXPECT_FLOAT_EQ(b->layout.top, 80);
}

// In a reversed flow the margin that comes first is the one on the far
// physical side: it keeps the item off that edge, while the near one only
// spaces what follows.
TEST(FlexLayout, MarginsStayOnTheirSideInReversedFlows) {
    // One 20 x 20 item in a 100 x 100 root with a single margin on the given edge; left and top
    // are where it must land. The text names the failing case.
    struct Case {
        const char* what;
        int32_t flexDirection, wrap, direction, edge, unit;
        float left, top;
    };
    // With a margin of 10 on the starting side the item lands at 100 - 10 - 20 = 70; on the other
    // side it stays at 80. Start and end follow the text direction, so right-to-left start is the
    // right edge. An auto margin takes all 80 free units instead: on the left it keeps the item at
    // 80, on the right it pushes it to 0.
    const Case cases[] = {
        {"row-reverse, right", FLEX_DIRECTION_ROW_REVERSE, FLEX_WRAP_NO_WRAP, FLEX_DIR_LTR, FLEX_EDGE_RIGHT,
         FLEX_UNIT_POINT, 70, 0},
        {"row-reverse, left", FLEX_DIRECTION_ROW_REVERSE, FLEX_WRAP_NO_WRAP, FLEX_DIR_LTR, FLEX_EDGE_LEFT,
         FLEX_UNIT_POINT, 80, 0},
        {"row-reverse, auto left", FLEX_DIRECTION_ROW_REVERSE, FLEX_WRAP_NO_WRAP, FLEX_DIR_LTR, FLEX_EDGE_LEFT,
         FLEX_UNIT_AUTO, 80, 0},
        {"row-reverse, auto right", FLEX_DIRECTION_ROW_REVERSE, FLEX_WRAP_NO_WRAP, FLEX_DIR_LTR, FLEX_EDGE_RIGHT,
         FLEX_UNIT_AUTO, 0, 0},
        {"right-to-left row, start", FLEX_DIRECTION_ROW, FLEX_WRAP_NO_WRAP, FLEX_DIR_RTL, FLEX_EDGE_START,
         FLEX_UNIT_POINT, 70, 0},
        {"right-to-left row, end", FLEX_DIRECTION_ROW, FLEX_WRAP_NO_WRAP, FLEX_DIR_RTL, FLEX_EDGE_END,
         FLEX_UNIT_POINT, 80, 0},
        {"column-reverse, bottom", FLEX_DIRECTION_COLUMN_REVERSE, FLEX_WRAP_NO_WRAP, FLEX_DIR_LTR, FLEX_EDGE_BOTTOM,
         FLEX_UNIT_POINT, 0, 70},
        {"column-reverse, top", FLEX_DIRECTION_COLUMN_REVERSE, FLEX_WRAP_NO_WRAP, FLEX_DIR_LTR, FLEX_EDGE_TOP,
         FLEX_UNIT_POINT, 0, 80},
        {"wrap-reverse row, bottom", FLEX_DIRECTION_ROW, FLEX_WRAP_REVERSE, FLEX_DIR_LTR, FLEX_EDGE_BOTTOM,
         FLEX_UNIT_POINT, 0, 70},
        {"wrap-reverse row, top", FLEX_DIRECTION_ROW, FLEX_WRAP_REVERSE, FLEX_DIR_LTR, FLEX_EDGE_TOP,
         FLEX_UNIT_POINT, 0, 80},
    };
    for (const Case& c : cases) {
        Tree t;
        FlexNode* root = t.Node();
        root->style.flexDirection = c.flexDirection;
        root->style.flexWrap = c.wrap;
        // Items sit at the start of the cross axis. For the wrap-reverse cases that start is the
        // bottom, which is why they expect a top of 70 or 80 and not 0.
        root->style.alignItems = FLEX_ALIGN_FLEX_START;
        FlexNode* a = t.Sized(root, 20, 20);
        // The same 10 is passed with either unit; in the auto cases the expected positions come
        // from the free space, not from this number.
        Flex_SetValue(&a->style.margin[c.edge], 10, c.unit);
        Flex_CalculateLayout(root, 100, 100, c.direction);
        EXPECT_FLOAT_EQ(a->layout.left, c.left) << c.what;
        EXPECT_FLOAT_EQ(a->layout.top, c.top) << c.what;
    }

    // The far margin of the first item spaces the second one from it.
    Tree t;
    FlexNode* root = t.Node();
    root->style.flexDirection = FLEX_DIRECTION_ROW_REVERSE;
    FlexNode* a = t.Sized(root, 20, 10);
    FlexNode* b = t.Sized(root, 20, 10);
    Flex_SetValue(&a->style.margin[FLEX_EDGE_LEFT], 5, FLEX_UNIT_POINT);
    Flex_CalculateLayout(root, 100, 10, FLEX_DIR_LTR);
    EXPECT_FLOAT_EQ(a->layout.left, 80);
    // The first item covers 80 to 100 and its left margin reaches down to 75, so the second starts
    // at 75 - 20 = 55.
    EXPECT_FLOAT_EQ(b->layout.left, 55);
}

TEST(FlexLayout, WrapBreaksLinesAndSizesAContentHeightRoot) {
    Tree t;
    FlexNode* root = t.Node();
    root->style.flexDirection = FLEX_DIRECTION_ROW;
    root->style.flexWrap = FLEX_WRAP_WRAP;
    // The column gutter separates items along a row; the row gutter separates the wrapped lines.
    // Swapping the two would move both the second item and the second line.
    root->style.gap[FLEX_GUTTER_COLUMN] = 10;
    root->style.gap[FLEX_GUTTER_ROW] = 5;
    FlexNode* n[4];
    for (FlexNode*& x : n) x = t.Sized(root, 40, 10);
    // An undefined height makes the root as tall as its content: two lines of 10 and one gap of 5
    // give 25.
    Flex_CalculateLayout(root, 100, kFlexUndefined, FLEX_DIR_LTR);
    // 40 + 10 + 40 fits in 100; a third item would need 140.
    ExpectBox(root, {0, 0, 100, 25});
    ExpectBox(n[0], {0, 0, 40, 10});
    ExpectBox(n[1], {50, 0, 40, 10});
    // The second line begins below the first one's height and the row gap: 10 + 5.
    ExpectBox(n[2], {0, 15, 40, 10});
    ExpectBox(n[3], {50, 15, 40, 10});

    // Reversed wrapping stacks the lines from the bottom; align-content
    // spreads them over a fixed height.
    root->style.flexWrap = FLEX_WRAP_REVERSE;
    Flex_CalculateLayout(root, 100, 45, FLEX_DIR_LTR);
    // The first line sits at the bottom, 45 - 10 = 35, and the second goes above it past the gap,
    // 35 - 5 - 10 = 20.
    EXPECT_FLOAT_EQ(n[0]->layout.top, 35);
    EXPECT_FLOAT_EQ(n[2]->layout.top, 20);
    root->style.flexWrap = FLEX_WRAP_WRAP;
    root->style.alignContent = FLEX_ALIGN_SPACE_BETWEEN;
    Flex_CalculateLayout(root, 100, 45, FLEX_DIR_LTR);
    EXPECT_FLOAT_EQ(n[0]->layout.top, 0);
    // The lines and their gap use 25 of 45. Space-between puts the remaining 20 between them on
    // top of the gap: 10 + 5 + 20 = 35.
    EXPECT_FLOAT_EQ(n[2]->layout.top, 35);
}

// One tree goes through three passes: overflow without shrinking, weighted shrinking, then
// shrinking held back by a minimum. Each pass builds on the styles set before it.
TEST(FlexLayout, ShrinkIsWeightedByBasisAndStopsAtMinimums) {
    Tree t;
    FlexNode* root = t.Node();
    root->style.flexDirection = FLEX_DIRECTION_ROW;
    FlexNode* a = t.Sized(root, 80, 10);
    FlexNode* b = t.Sized(root, 60, 10);
    // Nothing shrinks by default: the row overflows.
    Flex_CalculateLayout(root, 100, 10, FLEX_DIR_LTR);
    EXPECT_FLOAT_EQ(a->layout.width, 80);
    EXPECT_FLOAT_EQ(b->layout.left, 80);
    EXPECT_TRUE(root->layout.hadOverflow);

    // Equal shrink factors do not mean equal cuts: each is weighted by the item's basis, so a
    // loses 40 * 80 / 140 = 22.86 and b loses 40 * 60 / 140 = 17.14.
    a->style.flexShrink = 1;
    b->style.flexShrink = 1;
    Flex_CalculateLayout(root, 100, 10, FLEX_DIR_LTR);
    // 40 too much, taken 80 : 60 -> 57.14 and 42.86.
    ExpectBox(a, {0, 0, 57, 10});
    // The shared edge at 57.14 rounds to 57, so b runs from 57 to 100 and is 43 wide.
    ExpectBox(b, {57, 0, 43, 10});
    // The flag describes the latest pass only: it was set by the first layout and must be cleared
    // by this one.
    EXPECT_FALSE(root->layout.hadOverflow);

    // Weighted shrinking would take a to 57.14, below this minimum, so a is held at 70 and b has
    // to absorb the rest of the excess, ending at 30.
    Flex_SetValue(&a->style.minWidth, 70, FLEX_UNIT_POINT);
    Flex_CalculateLayout(root, 100, 10, FLEX_DIR_LTR);
    EXPECT_FLOAT_EQ(a->layout.width, 70);
    EXPECT_FLOAT_EQ(b->layout.width, 30);
}

TEST(FlexLayout, GrowStopsAtMaximumsAndFlexSetsGrowWithZeroBasis) {
    Tree t;
    FlexNode* root = t.Node();
    root->style.flexDirection = FLEX_DIRECTION_ROW;
    FlexNode* a = t.Sized(root, 10, 10);
    a->style.flexGrow = 1;
    // The free 90 shared evenly would take a to 10 + 45 = 55. The maximum holds it at 30, and what
    // it cannot take goes to b, which ends at 70 rather than leaving the row short.
    Flex_SetValue(&a->style.maxWidth, 30, FLEX_UNIT_POINT);
    FlexNode* b = t.Sized(root, 10, 10);
    b->style.flex = 1;  // basis 0, grows by 1
    Flex_CalculateLayout(root, 100, 10, FLEX_DIR_LTR);
    EXPECT_FLOAT_EQ(a->layout.width, 30);
    EXPECT_FLOAT_EQ(b->layout.width, 70);
    EXPECT_FLOAT_EQ(Flex_GetFlexGrow(b), 0);  // flex leaves grow unset
}

TEST(FlexLayout, PercentagesAutoMarginsAndInsets) {
    Tree t;
    FlexNode* root = t.Node();
    Flex_SetValue(&root->style.padding[FLEX_EDGE_ALL], 10, FLEX_UNIT_PERCENT);  // of the width: 20
    FlexNode* half = t.Node(root);
    // Percent sizes refer to the parent's inner width, 200 - 2 * 20 = 160, so this is 80.
    Flex_SetValue(&half->style.width, 50, FLEX_UNIT_PERCENT);
    Flex_SetValue(&half->style.height, 10, FLEX_UNIT_POINT);
    FlexNode* pushed = t.Sized(root, 50, 20);
    // An auto margin takes the free space on its side. Across, that is 160 - 50 = 110, which puts
    // the item at 20 + 110 = 130, against the right of the inner box.
    Flex_SetValue(&pushed->style.margin[FLEX_EDGE_LEFT], 0, FLEX_UNIT_AUTO);
    Flex_SetValue(&pushed->style.margin[FLEX_EDGE_TOP], 0, FLEX_UNIT_AUTO);
    FlexNode* shifted = t.Sized(root, 10, 10);
    // The item stays in the flow and is only moved by its inset: from 20 to 27 across, while its
    // top of 70 is simply the end of the item before it.
    Flex_SetValue(&shifted->style.position[FLEX_EDGE_LEFT], 7, FLEX_UNIT_POINT);
    FlexNode* corner = t.Sized(root, 20, 20);
    // An absolute node leaves the flow, so its 20 is not among the 40 used. Its insets count from
    // the root's outer box and ignore the padding: 200 - 10 - 20 = 170 and 100 - 10 - 20 = 70.
    corner->style.positionType = FLEX_POSITION_ABSOLUTE;
    Flex_SetValue(&corner->style.position[FLEX_EDGE_RIGHT], 10, FLEX_UNIT_POINT);
    Flex_SetValue(&corner->style.position[FLEX_EDGE_BOTTOM], 10, FLEX_UNIT_POINT);
    FlexNode* hidden = t.Sized(root, 30, 30);
    // A hidden node takes no space in the flow and its box becomes all zero, even though it has a
    // size of 30 x 30.
    hidden->style.display = FLEX_DISPLAY_NONE;
    Flex_CalculateLayout(root, 200, 100, FLEX_DIR_LTR);
    // Inner box 20 .. 180 across, 20 .. 80 down; 40 of the 60 are used.
    ExpectBox(half, {20, 20, 80, 10});
    ExpectBox(pushed, {130, 50, 50, 20});  // the auto top margin takes the 20 left over
    ExpectBox(shifted, {27, 70, 10, 10});
    ExpectBox(corner, {170, 70, 20, 20});
    ExpectBox(hidden, {0, 0, 0, 0});
}

TEST(FlexLayout, AlignSelfOverridesTheContainersAlignment) {
    Tree t;
    FlexNode* root = t.Node();
    root->style.flexDirection = FLEX_DIRECTION_ROW;
    root->style.alignItems = FLEX_ALIGN_FLEX_START;
    FlexNode* end = t.Sized(root, 10, 20);
    end->style.alignSelf = FLEX_ALIGN_FLEX_END;
    FlexNode* centre = t.Sized(root, 10, 20);
    centre->style.alignSelf = FLEX_ALIGN_CENTER;
    // No height is set here: stretching only fills the cross axis for an item whose cross size is
    // open.
    FlexNode* stretch = t.Node(root);
    Flex_SetValue(&stretch->style.width, 10, FLEX_UNIT_POINT);
    stretch->style.alignSelf = FLEX_ALIGN_STRETCH;
    // Sets no alignment of its own, so it shows that the container's flex-start still applies
    // beside the overrides.
    FlexNode* start = t.Sized(root, 10, 20);
    Flex_CalculateLayout(root, 300, 100, FLEX_DIR_LTR);
    EXPECT_FLOAT_EQ(end->layout.top, 80);
    EXPECT_FLOAT_EQ(centre->layout.top, 40);
    EXPECT_FLOAT_EQ(stretch->layout.height, 100);
    EXPECT_FLOAT_EQ(start->layout.top, 0);
}

TEST(FlexLayout, ContentSizedPanelsWrapTheirChildrenWithinTheirMaximum) {
    Tree t;
    FlexNode* root = t.Node();
    // Without this the column root would stretch the panel to its full 300 and its content width
    // would never show.
    root->style.alignItems = FLEX_ALIGN_FLEX_START;
    FlexNode* panel = t.Node(root);
    panel->style.flexDirection = FLEX_DIRECTION_ROW;
    Flex_SetValue(&panel->style.padding[FLEX_EDGE_ALL], 5, FLEX_UNIT_POINT);
    FlexNode* a = t.Sized(panel, 30, 10);
    FlexNode* b = t.Sized(panel, 20, 15);
    Flex_CalculateLayout(root, 300, 200, FLEX_DIR_LTR);
    // Width is the sum of the children plus padding, 30 + 20 + 2 * 5 = 60; height is the tallest
    // child plus padding, 15 + 10 = 25.
    ExpectBox(panel, {0, 0, 60, 25});
    ExpectBox(b, {35, 5, 20, 15});

    // At most 40 across: the 30 inside shrink 30 : 20 from 50.
    Flex_SetValue(&panel->style.maxWidth, 40, FLEX_UNIT_POINT);
    a->style.flexShrink = b->style.flexShrink = 1;
    Flex_CalculateLayout(root, 300, 200, FLEX_DIR_LTR);
    EXPECT_FLOAT_EQ(panel->layout.width, 40);
    // The inner width is 40 - 2 * 5 = 30, so 20 must go, split 12 and 8 by basis: 30 - 12 = 18 and
    // 20 - 8 = 12.
    EXPECT_FLOAT_EQ(a->layout.width, 18);
    EXPECT_FLOAT_EQ(b->layout.width, 12);
}

// Stands in for a 30 x 12 line of text. It gives way only to an at-most width and ignores the
// height limits, so a result narrower than 30 shows that the limit was passed on.
FlexSize MeasureText(FlexNode*, float w, int32_t wMode, float, int32_t) {
    float width = 30;
    if (wMode == FLEX_MEASURE_AT_MOST && w < width) width = w;
    return FlexSize{width, 12};
}

TEST(FlexLayout, LeavesTakeTheirMeasuredSize) {
    Tree t;
    FlexNode* root = t.Node();
    root->style.alignItems = FLEX_ALIGN_FLEX_START;
    FlexNode* leaf = t.Node(root);
    Flex_SetMeasureFunc(leaf, MeasureText);
    // The horizontal edge stands for left and right together, so 4 is added around the measured
    // 30, giving 34.
    Flex_SetValue(&leaf->style.padding[FLEX_EDGE_HORIZONTAL], 2, FLEX_UNIT_POINT);
    Flex_CalculateLayout(root, 100, 50, FLEX_DIR_LTR);
    ExpectBox(leaf, {0, 0, 34, 12});
    // At most 20 across: the measure gets 16 inside the padding.
    Flex_CalculateLayout(root, 20, 50, FLEX_DIR_LTR);
    // The measure is cut to 16 and the padding of 4 is added back, filling the root's 20 exactly.
    EXPECT_FLOAT_EQ(leaf->layout.width, 20);
}

// Shared by all leaves that use CountedMeasure, so it has to be zeroed right before each layout
// whose calls are to be counted.
int g_measureCalls = 0;
FlexSize CountedMeasure(FlexNode*, float, int32_t, float, int32_t) {
    ++g_measureCalls;
    return FlexSize{30, 12};
}

TEST(FlexLayout, DeepTreesMeasureEachLeafAFewTimesNotOncePerPath) {
    // Nested auto-sized panels, rows and columns by turns, each with a
    // measured leaf beside the next panel: without remembering measurements
    // the calls double with every level.
    Tree t;
    FlexNode* root = t.Node();
    FlexNode* n = root;
    constexpr int kDepth = 16;
    // Each level puts the next panel and then a measured leaf into the current node and moves down
    // into the panel. Sixteen levels give sixteen leaves.
    for (int d = 0; d < kDepth; ++d) {
        FlexNode* panel = t.Node(n);
        panel->style.flexDirection = d % 2 ? FLEX_DIRECTION_ROW : FLEX_DIRECTION_COLUMN;
        Flex_SetMeasureFunc(t.Node(n), CountedMeasure);
        n = panel;
    }
    // The innermost panel has no children and becomes the seventeenth leaf, hence kDepth + 1 in
    // the limit below.
    Flex_SetMeasureFunc(n, CountedMeasure);
    g_measureCalls = 0;
    Flex_CalculateLayout(root, 640, 480, FLEX_DIR_LTR);
    // The limit grows linearly with depth: 8 * 17 = 136 calls. Doubling at each of 16 levels would
    // run to tens of thousands, so the exact factor of 8 leaves room for changes without hiding
    // that growth.
    EXPECT_LE(g_measureCalls, 8 * (kDepth + 1));
    EXPECT_FLOAT_EQ(n->layout.width, 30);
    // A second pass measures again: the leaves may have changed.
    g_measureCalls = 0;
    Flex_CalculateLayout(root, 640, 480, FLEX_DIR_LTR);
    EXPECT_GT(g_measureCalls, 0);
}

TEST(FlexLayout, TreeEditsKeepParentsAndChildrenInStep) {
    Tree t;
    FlexNode* root = t.Node();
    FlexNode* a = t.Node(root);
    FlexNode* b = t.Node();
    // Index 0 puts b ahead of a, so insertion shifts the existing children and does not replace
    // them.
    Flex_InsertChild(root, b, 0);
    EXPECT_EQ(Flex_GetChild(root, 0), b);
    // With two children, index 2 is one past the end: the lookup answers null.
    EXPECT_EQ(Flex_GetChild(root, 2), nullptr);
    Flex_InsertChild(root, a, 0);  // already has a parent: refused
    EXPECT_EQ(Flex_GetChildCount(root), 2);
    Flex_RemoveChild(root, b);
    EXPECT_EQ(b->parent, nullptr);
    // The children are only detached, not freed; a is used again below.
    Flex_RemoveAllChildren(root);
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(Flex_GetChildCount(root), 0);
    FlexNode* c = t.Node(a);
    // The node a was the second one made, hence index 1. It has to leave the list before it is
    // freed, or the tree's destructor would free it again.
    t.nodes.erase(t.nodes.begin() + 1);  // a is freed here
    Flex_FreeNode(a);
    // Freeing a parent clears its children's parent pointer but leaves them alive; c is still in
    // the list and is freed with the tree.
    EXPECT_EQ(c->parent, nullptr);
}

}  // namespace
