// The flexbox layout. One recursive routine (LayoutNode) sizes a node for
// the bounds its parent gives on each side (exactly, at most, or free) and,
// when asked, places its children; a parent calls it on a child first to
// learn the child's natural size and then once more with the child's final
// size. The steps follow the CSS flexbox algorithm: flex basis, lines,
// flexible lengths with freezing of clamped items, cross sizes, align-content,
// justify-content and alignment, then absolute children. A pass at the end
// rounds every box to whole pixels from its absolute position, so that
// neighbouring boxes meet without gaps.
//
// Sizes handed to LayoutNode are border boxes (margins excluded); "inner"
// sizes are content boxes (padding and borders excluded).
#include "runner/font/FlexLayout.h"

#include <math.h>

#include <algorithm>

namespace {

// Computes the boxes of a FlexNode tree in two phases: Flex_CalculateLayout starts a new pass,
// settles the root's size and runs LayoutNode, which writes fractional boxes into each visited
// node's layout, and RoundTree then goes over the result. LayoutNode reaches its children through
// Measure, and answers to pure size questions are kept in the node for the rest of the pass. NaN
// stands for "not set" in sizes, which is why so many comparisons are guarded by Defined. The
// Flex_ functions at the end edit the tree; its boxes stay as they were until the next
// calculation.
bool Defined(float v) { return !isnan(v); }
// NaN compares unequal to itself, so without the second test a cache key with a free side would
// never match.
bool Same(float a, float b) { return a == b || (isnan(a) && isnan(b)); }

// The layout pass under way; measurements cached in another pass are stale.
uint32_t g_LayoutPass = 0;

// Percentages resolve against ref; auto and undefined give NaN.
float Resolve(const FlexValue& v, float ref) {
    switch (v.unit) {
        case FLEX_UNIT_POINT: return v.value;
        // 50 percent of 200 gives 100; against an undefined reference a percentage is as good as
        // not set.
        case FLEX_UNIT_PERCENT: return Defined(ref) ? v.value * ref * 0.01f : kFlexUndefined;
        default: return kFlexUndefined;
    }
}

bool IsRow(int32_t flexDirection) {
    return flexDirection == FLEX_DIRECTION_ROW || flexDirection == FLEX_DIRECTION_ROW_REVERSE;
}
bool IsReverse(int32_t flexDirection) {
    return flexDirection == FLEX_DIRECTION_ROW_REVERSE || flexDirection == FLEX_DIRECTION_COLUMN_REVERSE;
}
// A row runs the other way in right-to-left text.
int32_t ResolveFlexDirection(int32_t flexDirection, int32_t direction) {
    if (direction != FLEX_DIR_RTL) return flexDirection;
    if (flexDirection == FLEX_DIRECTION_ROW) return FLEX_DIRECTION_ROW_REVERSE;
    if (flexDirection == FLEX_DIRECTION_ROW_REVERSE) return FLEX_DIRECTION_ROW;
    return flexDirection;
}

// The edge entry that applies to a physical side (0 left .. 3 bottom): start
// or end by the text direction, then the side itself, then horizontal or
// vertical, then all.
template <typename T, typename IsSet>
const T& EdgeFor(const T (&edges)[kFlexEdgeCount], int32_t side, int32_t direction, IsSet isSet) {
    if (side == FLEX_EDGE_LEFT || side == FLEX_EDGE_RIGHT) {
        // Right-to-left text swaps the logical sides: left then reads the END entry first and
        // right the START one.
        const bool startSide = (side == FLEX_EDGE_LEFT) == (direction != FLEX_DIR_RTL);
        const T& logical = edges[startSide ? FLEX_EDGE_START : FLEX_EDGE_END];
        if (isSet(logical)) return logical;
        if (isSet(edges[side])) return edges[side];
        if (isSet(edges[FLEX_EDGE_HORIZONTAL])) return edges[FLEX_EDGE_HORIZONTAL];
        return edges[FLEX_EDGE_ALL];
    }
    if (isSet(edges[side])) return edges[side];
    if (isSet(edges[FLEX_EDGE_VERTICAL])) return edges[FLEX_EDGE_VERTICAL];
    return edges[FLEX_EDGE_ALL];
}
// Auto counts as set, so an auto margin on one side hides a length given for all sides.
bool ValueSet(const FlexValue& v) { return v.unit != FLEX_UNIT_UNDEFINED; }
bool FloatSet(const float& v) { return Defined(v); }

const FlexValue& EdgeValue(const FlexValue (&edges)[kFlexEdgeCount], int32_t side, int32_t direction) {
    return EdgeFor(edges, side, direction, ValueSet);
}
float EdgeLength(const FlexValue (&edges)[kFlexEdgeCount], int32_t side, int32_t direction, float ref) {
    const float v = Resolve(EdgeValue(edges, side, direction), ref);
    // Auto and unset edges become 0, so sums of margins and padding stay defined. MarginAuto is
    // what tells an auto margin from a real 0.
    return Defined(v) ? v : 0.0f;
}
float BorderOf(const FlexStyle& s, int32_t side, int32_t direction) {
    const float v = EdgeFor(s.border, side, direction, FloatSet);
    return Defined(v) && v > 0 ? v : 0.0f;
}
bool MarginAuto(const FlexStyle& s, int32_t side, int32_t direction) {
    return EdgeValue(s.margin, side, direction).unit == FLEX_UNIT_AUTO;
}

float GapOf(const FlexStyle& s, int32_t gutter) {
    // The gap for one gutter goes before the one for all, even when it is 0.
    const float v = Defined(s.gap[gutter]) ? s.gap[gutter] : s.gap[FLEX_GUTTER_ALL];
    return Defined(v) && v > 0 ? v : 0.0f;
}

float FlexGrowOf(const FlexStyle& s) {
    // An explicit flexGrow, even 0, goes before the flex shorthand. A positive flex means growth
    // and a negative one shrinking: flex -2 grows by 0 and shrinks by 2.
    if (Defined(s.flexGrow)) return s.flexGrow;
    if (Defined(s.flex) && s.flex > 0) return s.flex;
    return 0;
}
float FlexShrinkOf(const FlexStyle& s) {
    if (Defined(s.flexShrink)) return s.flexShrink;
    if (Defined(s.flex) && s.flex < 0) return -s.flex;
    // The default here is 0, not the 1 of CSS, so items overflow rather than shrink unless the
    // style asks for it.
    return 0;
}

// Clamps a size to the minimum and maximum (NaN: none) and to at least floor.
float Bound(float size, float minSize, float maxSize, float floor) {
    // The minimum is applied after the maximum and so wins when the two cross: 50 with maximum 40
    // and minimum 60 gives 60. The floor comes last and beats both; for a node's own size it is
    // padding plus border.
    if (Defined(maxSize) && size > maxSize) size = maxSize;
    if (Defined(minSize) && size < minSize) size = minSize;
    return std::max(size, floor);
}

// Physical sides of the main and cross axes, leading first.
struct Axes {
    bool row;
    // The leading side stays left or top even for a reversed direction. LayoutNode computes
    // positions along the flow and mirrors them afterwards when this is set.
    bool mainReverse;
    int32_t mainLead, mainTrail, crossLead, crossTrail;
};
Axes AxesOf(int32_t flexDirection) {
    Axes a;
    a.row = IsRow(flexDirection);
    a.mainReverse = IsReverse(flexDirection);
    a.mainLead = a.row ? FLEX_EDGE_LEFT : FLEX_EDGE_TOP;
    a.mainTrail = a.row ? FLEX_EDGE_RIGHT : FLEX_EDGE_BOTTOM;
    a.crossLead = a.row ? FLEX_EDGE_TOP : FLEX_EDGE_LEFT;
    a.crossTrail = a.row ? FLEX_EDGE_BOTTOM : FLEX_EDGE_RIGHT;
    return a;
}

// LayoutNode does not go into a hidden child, so its whole subtree is cleared here; otherwise
// boxes from an earlier calculation would remain.
void ZeroTree(FlexNode* node) {
    FlexLayoutResult& l = node->layout;
    l = FlexLayoutResult();
    l.width = l.height = 0;
    for (FlexNode* c : node->children) ZeroTree(c);
}

// One item of a flex line.
struct Item {
    FlexNode* node;
    float margin[4];   // resolved, auto as 0
    bool autoMargin[4];
    float basis;       // flex basis (border box)
    // NaN where the style sets no bound or a percentage has no reference.
    float minMain, maxMain, minCross, maxCross;
    // Begins as the basis held to its bounds, which is the size lines are broken with; the flexing
    // rounds then overwrite it.
    float target;      // main size after flexing
    float cross;       // cross size (border box)
    // Once set, target is final, and later rounds subtract target instead of basis from the space.
    bool frozen;
    int32_t clampedBy;  // +1 raised to its minimum, -1 lowered to its maximum
    // Measured from the start of the flow inside the content box, before any mirroring.
    float mainPos, crossPos;
};

struct Line {
    size_t first, end;  // items [first, end)
    // The largest outer cross size of its items, margins included, and later also the line's share
    // of align-content.
    float crossSize;
    float crossPos;
};

// Declared ahead because it and Measure call each other.
void LayoutNode(FlexNode* node, float availW, int32_t wMode, float availH, int32_t hMode, float ownerW,
                float ownerH, int32_t parentDirection, bool perform);

// Lays a child out for a size on each side (NaN with mode undefined) and gives
// its border-box size.
FlexSize Measure(FlexNode* child, float w, int32_t wMode, float h, int32_t hMode, float ownerW, float ownerH,
                 int32_t direction, bool perform) {
    // Callers can pass an exact mode for both sides and leave NaN where the child is free to
    // choose.
    LayoutNode(child, w, Defined(w) ? wMode : FLEX_MEASURE_UNDEFINED, h, Defined(h) ? hMode : FLEX_MEASURE_UNDEFINED,
               ownerW, ownerH, direction, perform);
    // Each call overwrites the child's layout, so the size is returned by value, and the call with
    // the final size has to be the last one.
    return FlexSize{child->layout.width, child->layout.height};
}

// A size the style fixes for a node: width or height, else the other side
// through the aspect ratio.
void StyleSize(const FlexStyle& s, float ownerW, float ownerH, float* w, float* h) {
    *w = Resolve(s.width, ownerW);
    *h = Resolve(s.height, ownerH);
    // The ratio is width over height: height 50 with ratio 2 gives width 100. It has no effect
    // when both sides are set or neither is.
    if (Defined(s.aspectRatio) && s.aspectRatio > 0) {
        if (!Defined(*w) && Defined(*h)) *w = *h * s.aspectRatio;
        else if (Defined(*w) && !Defined(*h)) *h = *w / s.aspectRatio;
    }
}

void LayoutAbsoluteChild(FlexNode* node, FlexNode* child, float innerW, float innerH, const float pad[4],
                         const float bor[4], int32_t direction, const Axes& axes) {
    const FlexStyle& s = child->style;
    const int32_t dir = s.direction == FLEX_DIR_INHERIT ? direction : s.direction;
    // Insets and percentages refer to the padding box.
    const float boxW = node->layout.width - bor[0] - bor[2];
    // Reads the container's final size, so LayoutNode calls this only after its own width and
    // height are settled.
    const float boxH = node->layout.height - bor[1] - bor[3];
    float m[4];
    for (int e = 0; e < 4; ++e) m[e] = EdgeLength(s.margin, e, dir, boxW);
    const float left = Resolve(EdgeValue(s.position, FLEX_EDGE_LEFT, dir), boxW);
    const float right = Resolve(EdgeValue(s.position, FLEX_EDGE_RIGHT, dir), boxW);
    const float top = Resolve(EdgeValue(s.position, FLEX_EDGE_TOP, dir), boxH);
    const float bottom = Resolve(EdgeValue(s.position, FLEX_EDGE_BOTTOM, dir), boxH);
    float w, h;
    StyleSize(s, boxW, boxH, &w, &h);
    // Opposite insets fix a size the style leaves open: a box of 200 with left 10, right 20 and
    // margins of 5 gives 160.
    if (!Defined(w) && Defined(left) && Defined(right)) w = boxW - left - right - m[0] - m[2];
    if (!Defined(h) && Defined(top) && Defined(bottom)) h = boxH - top - bottom - m[1] - m[3];
    // The first call finds open sides from the content and applies the bounds; the second takes
    // both as exact and lays out the subtree.
    FlexSize size = Measure(child, w, FLEX_MEASURE_EXACTLY, h, FLEX_MEASURE_EXACTLY, boxW, boxH, direction, false);
    size = Measure(child, size.width, FLEX_MEASURE_EXACTLY, size.height, FLEX_MEASURE_EXACTLY, boxW, boxH, direction,
                   true);
    // Without insets the child sits where the container's alignment puts it.
    auto place = [&](float lead, float trail, float ml, float mr, float sizeOnAxis, float box, float b0,
                     bool mainAxis, int32_t align) {
        // Insets count from the inside of the border, hence b0 in front. The leading inset wins
        // when both are given.
        if (Defined(lead)) return b0 + lead + ml;
        // With border 2, box 200, inset 10, no margin and size 50 this gives 142 from the
        // container's outer edge.
        if (Defined(trail)) return b0 + box - trail - mr - sizeOnAxis;
        // Alignment works in the content box, unlike the insets above, so padding comes off the
        // room here and is added back through padLead. The result is negative when the child is
        // larger than the room.
        const float free = (mainAxis ? (axes.row ? innerW : innerH) : (axes.row ? innerH : innerW)) - sizeOnAxis - ml - mr;
        const float padLead = b0 + (mainAxis ? pad[axes.mainLead] : pad[axes.crossLead]);
        const bool centre = mainAxis ? align == FLEX_JUSTIFY_CENTER : align == FLEX_ALIGN_CENTER;
        const bool end = mainAxis ? align == FLEX_JUSTIFY_FLEX_END : align == FLEX_ALIGN_FLEX_END;
        if (centre) return padLead + ml + free * 0.5f;
        // In a reversed main axis flex-start lies on the far side, so the test flips: flex-end
        // then falls through to the near side. Values other than centre and end are treated as
        // start.
        if (end != (mainAxis && axes.mainReverse)) return padLead + ml + free;
        return padLead + ml;
    };
    const int32_t alignSelf = s.alignSelf == FLEX_ALIGN_AUTO ? node->style.alignItems : s.alignSelf;
    const bool xMain = axes.row;
    child->layout.left = place(left, right, m[0], m[2], size.width, boxW, bor[0], xMain,
                               xMain ? node->style.justifyContent : alignSelf);
    child->layout.top = place(top, bottom, m[1], m[3], size.height, boxH, bor[1], !xMain,
                              xMain ? alignSelf : node->style.justifyContent);
}

// Gives its result through node->layout. Without perform it stops once the node's own size is
// known, and the children's boxes then hold only what measuring left there. With perform it goes
// on to place lines and items and lays out each of them with its final size, which carries the
// recursion down the tree.
void LayoutNode(FlexNode* node, float availW, int32_t wMode, float availH, int32_t hMode, float ownerW,
                float ownerH, int32_t parentDirection, bool perform) {
    const FlexStyle& s = node->style;
    FlexLayoutResult& out = node->layout;
    const int32_t direction = s.direction == FLEX_DIR_INHERIT ? parentDirection : s.direction;
    out.direction = direction;
    out.hadOverflow = false;
    float pad[4], bor[4];
    for (int e = 0; e < 4; ++e) {
        // Percentage padding refers to the owner's width on all four sides, as in CSS, so top and
        // bottom padding do not depend on a height.
        pad[e] = EdgeLength(s.padding, e, direction, ownerW);
        bor[e] = BorderOf(s, e, direction);
        out.padding[e] = pad[e];
        out.border[e] = bor[e];
    }
    const float pbW = pad[0] + pad[2] + bor[0] + bor[2];
    const float pbH = pad[1] + pad[3] + bor[1] + bor[3];
    const float minW = Resolve(s.minWidth, ownerW), maxW = Resolve(s.maxWidth, ownerW);
    const float minH = Resolve(s.minHeight, ownerH), maxH = Resolve(s.maxHeight, ownerH);
    // Taken before availW and availH are narrowed to the maximum below, so the same question asked
    // again by a parent finds its entry.
    const FlexMeasureCacheEntry key{availW, availH, ownerW, ownerH, wMode, hMode, direction, 0, 0, false};
    // A call with perform cannot be answered from the cache, as it also has to write the boxes of
    // the subtree.
    if (!perform && node->cachePass == g_LayoutPass) {
        const int32_t count = std::min(node->cacheCount, kFlexMeasureCacheSize);
        for (int32_t i = 0; i < count; ++i) {
            const FlexMeasureCacheEntry& c = node->cache[i];
            if (Same(c.availW, availW) && Same(c.availH, availH) && Same(c.ownerW, ownerW) &&
                Same(c.ownerH, ownerH) && c.wMode == wMode && c.hMode == hMode && c.direction == direction) {
                out.width = c.width;
                out.height = c.height;
                out.hadOverflow = c.hadOverflow;
                return;
            }
        }
    }
    // Measurements are remembered for the rest of the pass.
    struct Remember {
        FlexNode* node;
        FlexMeasureCacheEntry entry;
        bool active;
        // Runs at whichever return ends the call, so the leaf case and the measuring exit need no
        // store of their own. A cache hit returns before this object exists and is not stored
        // twice.
        ~Remember() {
            if (!active) return;
            // The first store in a new pass drops the entries of an older one.
            if (node->cachePass != g_LayoutPass) {
                node->cachePass = g_LayoutPass;
                node->cacheCount = 0;
            }
            entry.width = node->layout.width;
            entry.height = node->layout.height;
            entry.hadOverflow = node->layout.hadOverflow;
            // When the table is full the oldest entry is overwritten. cacheCount keeps counting
            // past the size, which is why the lookup above limits it.
            node->cache[node->cacheCount++ % kFlexMeasureCacheSize] = entry;
        }
    } remember{node, key, !perform};
    // A side that is at most a size, or free, keeps within the maximum too.
    if (wMode != FLEX_MEASURE_EXACTLY && Defined(maxW) && (!Defined(availW) || maxW < availW)) {
        availW = maxW;
        wMode = FLEX_MEASURE_AT_MOST;
    }
    if (hMode != FLEX_MEASURE_EXACTLY && Defined(maxH) && (!Defined(availH) || maxH < availH)) {
        availH = maxH;
        hMode = FLEX_MEASURE_AT_MOST;
    }
    // Even an exact size goes through Bound, so minimum, maximum and padding can still change it.
    // In at-most mode content of 120 in 100 gives 100, and a minimum of 110 would raise that to
    // 110.
    auto finish = [&](float contentW, float contentH) {
        float w = wMode == FLEX_MEASURE_EXACTLY ? availW : contentW;
        float h = hMode == FLEX_MEASURE_EXACTLY ? availH : contentH;
        if (wMode == FLEX_MEASURE_AT_MOST) w = std::min(w, availW);
        if (hMode == FLEX_MEASURE_AT_MOST) h = std::min(h, availH);
        out.width = Bound(w, minW, maxW, pbW);
        out.height = Bound(h, minH, maxH, pbH);
    };

    std::vector<FlexNode*> flowing, absolute;
    for (FlexNode* c : node->children) {
        if (c->style.display == FLEX_DISPLAY_NONE) {
            ZeroTree(c);
        } else if (c->style.positionType == FLEX_POSITION_ABSOLUTE) {
            absolute.push_back(c);
        } else {
            flowing.push_back(c);
        }
    }
    // Tests the full child list: a node whose children are hidden or absolute is no leaf and
    // continues with no items and one empty line.
    if (node->children.empty()) {
        // With both sides exact the measure function could not change the result, so it is not
        // called. Otherwise it works in content sizes: padding and border come off before the call
        // and are added back after it.
        if (node->measure != nullptr && !(wMode == FLEX_MEASURE_EXACTLY && hMode == FLEX_MEASURE_EXACTLY)) {
            const float iw = Defined(availW) ? std::max(0.0f, availW - pbW) : kFlexUndefined;
            const float ih = Defined(availH) ? std::max(0.0f, availH - pbH) : kFlexUndefined;
            const FlexSize m = node->measure(node, iw, Defined(iw) ? wMode : 0, ih, Defined(ih) ? hMode : 0);
            finish(m.width + pbW, m.height + pbH);
        } else {
            finish(pbW, pbH);
        }
        node->dirty = false;
        return;
    }

    const Axes axes = AxesOf(ResolveFlexDirection(s.flexDirection, direction));
    const bool wrap = s.flexWrap != FLEX_WRAP_NO_WRAP;
    // Not below 0 when padding and border exceed the size, and NaN for a free side. These four
    // values are set again from the final size once it is known.
    float innerW = Defined(availW) && wMode != FLEX_MEASURE_UNDEFINED ? std::max(0.0f, availW - pbW) : kFlexUndefined;
    float innerH = Defined(availH) && hMode != FLEX_MEASURE_UNDEFINED ? std::max(0.0f, availH - pbH) : kFlexUndefined;
    const int32_t mainMode = axes.row ? wMode : hMode;
    const int32_t crossMode = axes.row ? hMode : wMode;
    float innerMain = axes.row ? innerW : innerH;
    float innerCross = axes.row ? innerH : innerW;
    // Percentages of children refer to a definite size only.
    const float refW = wMode == FLEX_MEASURE_EXACTLY ? innerW : kFlexUndefined;
    const float refH = hMode == FLEX_MEASURE_EXACTLY ? innerH : kFlexUndefined;
    // Items in a row are separated by the column gap and its lines by the row gap; a column swaps
    // the two.
    const float mainGap = GapOf(s, axes.row ? FLEX_GUTTER_COLUMN : FLEX_GUTTER_ROW);
    const float crossGap = GapOf(s, axes.row ? FLEX_GUTTER_ROW : FLEX_GUTTER_COLUMN);

    // Flex basis and hypothetical sizes.
    std::vector<Item> items(flowing.size());
    for (size_t i = 0; i < flowing.size(); ++i) {
        FlexNode* c = flowing[i];
        const FlexStyle& cs = c->style;
        const int32_t cdir = cs.direction == FLEX_DIR_INHERIT ? direction : cs.direction;
        Item& it = items[i];
        it.node = c;
        it.frozen = false;
        for (int e = 0; e < 4; ++e) {
            it.autoMargin[e] = MarginAuto(cs, e, cdir);
            // Vertical margins refer to the width as well. An auto margin is 0 at this point and
            // gets its share of free space only when the line is positioned.
            it.margin[e] = EdgeLength(cs.margin, e, cdir, innerW);
        }
        float cw, ch;
        StyleSize(cs, refW, refH, &cw, &ch);
        const float cMain = axes.row ? cw : ch;
        // An item's basis may not fall below its own padding and border, so their sum on the main
        // axis is worked out first.
        float cpbMain = 0;
        {
            float cpad[2], cbor[2];
            const int32_t lead = axes.mainLead, trail = axes.mainTrail;
            cpad[0] = EdgeLength(cs.padding, lead, cdir, innerW);
            cpad[1] = EdgeLength(cs.padding, trail, cdir, innerW);
            cbor[0] = BorderOf(cs, lead, cdir);
            cbor[1] = BorderOf(cs, trail, cdir);
            cpbMain = cpad[0] + cpad[1] + cbor[0] + cbor[1];
        }
        const float basisStyle = Resolve(cs.flexBasis, innerMain);
        float basis;
        // The first match decides: an explicit basis, a positive flex (basis 0, so the size comes
        // from sharing out space), the style's main size, and last the measured content.
        if (Defined(basisStyle)) {
            basis = basisStyle;
        } else if (Defined(cs.flex) && cs.flex > 0) {
            basis = 0;
        } else if (Defined(cMain)) {
            basis = cMain;
        } else {
            // Content size: free on the main axis; the cross side as the
            // child will end up when nothing else says so.
            float mw = cw, mh = ch;
            int32_t mwMode = FLEX_MEASURE_EXACTLY, mhMode = FLEX_MEASURE_EXACTLY;
            const int32_t align = cs.alignSelf == FLEX_ALIGN_AUTO ? s.alignItems : cs.alignSelf;
            const float crossMargins = axes.row ? it.margin[1] + it.margin[3] : it.margin[0] + it.margin[2];
            // References to the cross side of the pair, so that one piece of code narrows the
            // height in a row and the width in a column.
            float& crossSide = axes.row ? mh : mw;
            int32_t& crossSideMode = axes.row ? mhMode : mwMode;
            if (!Defined(crossSide) && Defined(innerCross)) {
                const bool autoCross = axes.row ? (it.autoMargin[1] || it.autoMargin[3])
                                                : (it.autoMargin[0] || it.autoMargin[2]);
                crossSide = innerCross - crossMargins;
                // While lines may wrap, the cross size of a line is not known yet, so the
                // container's size can serve only as a limit. The same goes for an auto margin,
                // which prevents stretching.
                crossSideMode = align == FLEX_ALIGN_STRETCH && crossMode == FLEX_MEASURE_EXACTLY && !autoCross && !wrap
                                    ? FLEX_MEASURE_EXACTLY
                                    : FLEX_MEASURE_AT_MOST;
            }
            const FlexSize m = Measure(c, mw, mwMode, mh, mhMode, refW, refH, direction, false);
            basis = axes.row ? m.width : m.height;
        }
        it.basis = std::max(basis, cpbMain);
        const float cminW = Resolve(cs.minWidth, refW), cmaxW = Resolve(cs.maxWidth, refW);
        const float cminH = Resolve(cs.minHeight, refH), cmaxH = Resolve(cs.maxHeight, refH);
        it.minMain = axes.row ? cminW : cminH;
        it.maxMain = axes.row ? cmaxW : cmaxH;
        it.minCross = axes.row ? cminH : cminW;
        it.maxCross = axes.row ? cmaxH : cmaxW;
        // The basis keeps its value without the style's bounds, because the flexing rounds start
        // from it; only the target is clamped here.
        it.target = Bound(it.basis, it.minMain, it.maxMain, cpbMain);
        it.cross = kFlexUndefined;
    }
    auto mainMargins = [&](const Item& it) { return it.margin[axes.mainLead] + it.margin[axes.mainTrail]; };
    auto crossMargins = [&](const Item& it) { return it.margin[axes.crossLead] + it.margin[axes.crossTrail]; };

    // Lines.
    std::vector<Line> lines;
    {
        size_t first = 0;
        float used = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            const float outer = items[i].target + mainMargins(items[i]);
            const float add = i > first ? mainGap + outer : outer;
            // With a main size of 100, a gap of 10 and three items of 40, the first two use 90 and
            // the third would make 140, so it starts a new line. An item too large for a line
            // still gets one to itself, as i > first fails for it.
            if (wrap && i > first && Defined(innerMain) && used + add > innerMain) {
                lines.push_back(Line{first, i, 0, 0});
                first = i;
                used = outer;
            } else {
                used += add;
            }
        }
        // Added even when there are no items, so lines is never empty; lines.size() - 1 and
        // lines[0] below depend on that.
        lines.push_back(Line{first, items.size(), 0, 0});
    }

    // Flexible lengths, line by line.
    float mainContent = 0;
    for (Line& line : lines) {
        const size_t n = line.end - line.first;
        // n is unsigned, so an empty line needs the test: 0 - 1 would wrap around to an enormous
        // number of gaps.
        float used = mainGap * float(n > 0 ? n - 1 : 0);
        for (size_t i = line.first; i < line.end; ++i) used += items[i].target + mainMargins(items[i]);
        float space = innerMain;
        if (mainMode != FLEX_MEASURE_EXACTLY) {
            // A content-sized container takes its items' room, within its bounds.
            const float minMain = axes.row ? minW - pbW : minH - pbH;
            const float maxMain = axes.row ? maxW - pbW : maxH - pbH;
            space = used;
            if (Defined(innerMain) && space > innerMain) space = innerMain;
            // A minimum above the items' needs leaves them room to grow: 80 used with a minimum of
            // 100 gives 20 to share.
            if (Defined(minMain) && space < minMain) space = minMain;
            if (Defined(maxMain) && space > maxMain) space = maxMain;
        }
        // Decided once per line from the clamped sizes and kept for all its rounds, so a line
        // either grows or shrinks.
        const bool growing = used < space;
        for (size_t i = line.first; i < line.end; ++i) {
            Item& it = items[i];
            const float factor = growing ? FlexGrowOf(it.node->style) : FlexShrinkOf(it.node->style);
            // Items that cannot flex, and all of them when the line fits exactly, keep the target
            // set above.
            if (factor == 0 || used == space) it.frozen = true;
        }
        // A round freezes at least one open item: the sign of the total violation means that some
        // item was clamped in that direction, and a zero total freezes all. So n rounds are
        // enough, and one more finds nothing open.
        for (int round = 0; round <= int(n); ++round) {
            float remaining = space - mainGap * float(n > 0 ? n - 1 : 0);
            float grow = 0, scaledShrink = 0;
            bool open = false;
            for (size_t i = line.first; i < line.end; ++i) {
                const Item& it = items[i];
                // Settled items take off their target and open ones only their basis, so the
                // remainder is what the open items share; it is negative when the line shrinks.
                remaining -= mainMargins(it) + (it.frozen ? it.target : it.basis);
                if (it.frozen) continue;
                open = true;
                grow += FlexGrowOf(it.node->style);
                scaledShrink += FlexShrinkOf(it.node->style) * it.basis;
            }
            if (!open) break;
            // Factors that add up to less than one take that share of the space.
            if (growing && grow < 1) remaining *= grow;
            float violation = 0;
            for (size_t i = line.first; i < line.end; ++i) {
                Item& it = items[i];
                if (it.frozen) continue;
                float size = it.basis;
                if (growing && grow > 0) size += remaining * FlexGrowOf(it.node->style) / grow;
                // Shrinking is weighted by the basis, so large items give up more. Bases of 100
                // and 300 with factor 1 in a space of 300 have to lose 100 and give up 25 and 75.
                if (!growing && scaledShrink > 0) size += remaining * FlexShrinkOf(it.node->style) * it.basis / scaledShrink;
                const float clamped = Bound(size, it.minMain, it.maxMain, 0);
                violation += clamped - size;
                it.clampedBy = clamped > size ? 1 : clamped < size ? -1 : 0;
                it.target = clamped;
            }
            // Items held by a bound keep it; the others share the rest again.
            for (size_t i = line.first; i < line.end; ++i) {
                Item& it = items[i];
                if (it.frozen) continue;
                // Three items of basis 0 and growth 1 in 300 get 100 each. If one has a maximum of
                // 50, the violation is -50 and just that item freezes; the next round shares the
                // remaining 250 as 125 each.
                if (violation == 0 || (violation > 0 && it.clampedBy > 0) || (violation < 0 && it.clampedBy < 0)) {
                    it.frozen = true;
                }
            }
        }
        float lineMain = mainGap * float(n > 0 ? n - 1 : 0);
        for (size_t i = line.first; i < line.end; ++i) lineMain += items[i].target + mainMargins(items[i]);
        // The tolerance keeps float rounding in the sum from counting as overflow.
        if (Defined(innerMain) && lineMain > innerMain + 0.001f) out.hadOverflow = true;
        // The longest line gives the main size of a container sized by its content.
        mainContent = std::max(mainContent, lineMain);
    }

    // Cross sizes of the items and the lines.
    for (Line& line : lines) {
        for (size_t i = line.first; i < line.end; ++i) {
            Item& it = items[i];
            const FlexStyle& cs = it.node->style;
            float cw, ch;
            StyleSize(cs, refW, refH, &cw, &ch);
            float styleCross = axes.row ? ch : cw;
            // Derived from the flexed main size, which StyleSize does not know: a row item with
            // target 120 and ratio 2 gets a cross size of 60.
            if (Defined(cs.aspectRatio) && cs.aspectRatio > 0 && !Defined(styleCross)) {
                styleCross = axes.row ? it.target / cs.aspectRatio : it.target * cs.aspectRatio;
            }
            if (Defined(styleCross)) {
                it.cross = Bound(styleCross, it.minCross, it.maxCross, 0);
            } else {
                // Measured after flexing with the main size held exact, since a narrower item may
                // need more height than its first measurement showed.
                const float avail = Defined(innerCross) ? innerCross - crossMargins(it) : kFlexUndefined;
                const FlexSize m = axes.row ? Measure(it.node, it.target, FLEX_MEASURE_EXACTLY, avail,
                                                      FLEX_MEASURE_AT_MOST, refW, refH, direction, false)
                                            : Measure(it.node, avail, FLEX_MEASURE_AT_MOST, it.target,
                                                      FLEX_MEASURE_EXACTLY, refW, refH, direction, false);
                it.cross = axes.row ? m.height : m.width;
            }
            if (it.node->layout.hadOverflow) out.hadOverflow = true;
            line.crossSize = std::max(line.crossSize, it.cross + crossMargins(it));
        }
    }
    // A single line in a container of exact cross size takes all of it, even if its items are
    // larger; that is what lets items stretch to the container.
    if (!wrap && crossMode == FLEX_MEASURE_EXACTLY && !lines.empty()) lines[0].crossSize = innerCross;
    float crossContent = crossGap * float(lines.size() - 1);
    for (const Line& line : lines) crossContent += line.crossSize;

    // The container's own size.
    if (axes.row) finish(mainContent + pbW, crossContent + pbH);
    else finish(crossContent + pbW, mainContent + pbH);
    if (!perform) {
        node->dirty = false;
        return;
    }
    // From here the content box is definite even if it was free before, so the children's
    // percentages can resolve in the steps below.
    innerW = out.width - pbW;
    innerH = out.height - pbH;
    innerMain = axes.row ? innerW : innerH;
    innerCross = axes.row ? innerH : innerW;
    const float finalRefW = innerW, finalRefH = innerH;

    // align-content: where the lines go and how much room they get.
    {
        float free = innerCross - crossContent;
        float pos = 0, between = crossGap;
        const size_t count = lines.size();
        // Without room to spare the lines start at 0 with the plain gap and run past the end of
        // the flow.
        if (wrap && free > 0) {
            switch (s.alignContent) {
                case FLEX_ALIGN_CENTER: pos = free * 0.5f; break;
                case FLEX_ALIGN_FLEX_END: pos = free; break;
                case FLEX_ALIGN_STRETCH:
                    // The room goes into the lines themselves, so stretched items grow with them.
                    for (Line& l : lines) l.crossSize += free / float(count);
                    break;
                case FLEX_ALIGN_SPACE_BETWEEN:
                    if (count > 1) between += free / float(count - 1);
                    break;
                case FLEX_ALIGN_SPACE_AROUND:
                    // Half a share stands before the first line and after the last: 60 over 3
                    // lines gives an offset of 10 and 20 more between lines.
                    pos = free / float(count) * 0.5f;
                    between += free / float(count);
                    break;
                case FLEX_ALIGN_SPACE_EVENLY:
                    // Equal room before, between and after the lines: 60 over 3 lines gives 15
                    // each.
                    pos = free / float(count + 1);
                    between += free / float(count + 1);
                    break;
                default: break;
            }
        } else if (!wrap && count == 1) {
            // Matters when the container's size was not exact: a minimum may have made it larger
            // than its one line, which then fills it.
            lines[0].crossSize = std::max(lines[0].crossSize, innerCross);
        }
        for (Line& l : lines) {
            l.crossPos = pos;
            pos += l.crossSize + between;
        }
    }

    // Main positions (justify-content, auto margins) and cross alignment.
    // Positions run from the start of the flow and are mirrored into place
    // below for a reversed direction or wrap, so the margin met first in the
    // flow is the one on the far physical side: the right margin in a
    // row-reverse (or right-to-left) row, the bottom one in column-reverse.
    const int32_t flowLead = axes.mainReverse ? axes.mainTrail : axes.mainLead;
    const int32_t flowTrail = axes.mainReverse ? axes.mainLead : axes.mainTrail;
    const bool crossReverse = s.flexWrap == FLEX_WRAP_REVERSE;
    // Wrap-reverse mirrors the cross axis in the same way, so the margin met first there is the
    // bottom or right one.
    const int32_t crossFlowLead = crossReverse ? axes.crossTrail : axes.crossLead;
    const int32_t crossFlowTrail = crossReverse ? axes.crossLead : axes.crossTrail;
    for (Line& line : lines) {
        const size_t n = line.end - line.first;
        float used = mainGap * float(n > 0 ? n - 1 : 0);
        int32_t autoCount = 0;
        for (size_t i = line.first; i < line.end; ++i) {
            used += items[i].target + mainMargins(items[i]);
            autoCount += items[i].autoMargin[axes.mainLead] + items[i].autoMargin[axes.mainTrail];
        }
        const float free = innerMain - used;
        float pos = 0, between = mainGap, autoShare = 0;
        // Auto margins take the free space before justify-content gets any: 60 with two auto
        // margins gives 30 each. When the items overflow they stay 0.
        if (autoCount > 0) {
            autoShare = free > 0 ? free / float(autoCount) : 0;
        } else {
            switch (s.justifyContent) {
                // Free space can be negative: an overflow of 20 starts the items at -10, so they
                // stick out equally on both sides.
                case FLEX_JUSTIFY_CENTER: pos = free * 0.5f; break;
                case FLEX_JUSTIFY_FLEX_END: pos = free; break;
                case FLEX_JUSTIFY_SPACE_BETWEEN:
                    // One item has nothing to stand between, and without free space the items are
                    // packed from the start.
                    if (n > 1 && free > 0) between += free / float(n - 1);
                    break;
                case FLEX_JUSTIFY_SPACE_AROUND:
                    if (free > 0) {
                        // Half a share at each end, as for the lines: 60 over 3 items gives 10 at
                        // the ends and 20 more between items.
                        pos = free / float(n) * 0.5f;
                        between += free / float(n);
                    } else {
                        pos = free * 0.5f;
                    }
                    break;
                case FLEX_JUSTIFY_SPACE_EVENLY:
                    if (free > 0) {
                        pos = free / float(n + 1);
                        between += free / float(n + 1);
                    } else {
                        pos = free * 0.5f;
                    }
                    break;
                default: break;
            }
        }
        for (size_t i = line.first; i < line.end; ++i) {
            Item& it = items[i];
            // The share of a leading auto margin goes in before the position is taken, and that of
            // a trailing one after it, so it moves only the items that follow.
            if (it.autoMargin[flowLead]) pos += autoShare;
            pos += it.margin[flowLead];
            it.mainPos = pos;
            pos += it.target + it.margin[flowTrail] + between;
            if (it.autoMargin[flowTrail]) pos += autoShare;

            // Cross axis: stretch to the line, or align within it.
            const FlexStyle& cs = it.node->style;
            const int32_t align = cs.alignSelf == FLEX_ALIGN_AUTO ? s.alignItems : cs.alignSelf;
            const bool autoLead = it.autoMargin[crossFlowLead], autoTrail = it.autoMargin[crossFlowTrail];
            float cw, ch;
            // Looked up again with the final content size: a percentage that had no reference
            // during measuring may resolve now.
            StyleSize(cs, finalRefW, finalRefH, &cw, &ch);
            // An aspect ratio counts as a fixed cross size, so stretching does not override the
            // size derived from it.
            const bool crossFixed = Defined(axes.row ? ch : cw) || (Defined(cs.aspectRatio) && cs.aspectRatio > 0);
            if (align == FLEX_ALIGN_STRETCH && !crossFixed && !autoLead && !autoTrail) {
                // In a line of 80 with margins of 5 on both sides the item becomes 70, unless its
                // bounds say otherwise.
                it.cross = Bound(line.crossSize - crossMargins(it), it.minCross, it.maxCross, 0);
            } else if (Defined(axes.row ? ch : cw)) {
                it.cross = Bound(axes.row ? ch : cw, it.minCross, it.maxCross, 0);
            }
            const float crossFree = line.crossSize - it.cross - crossMargins(it);
            float offset = 0;
            // Auto margins go before the alignment: two centre the item, and a single one takes
            // the whole room on its side.
            if (autoLead && autoTrail) offset = crossFree * 0.5f;
            else if (autoLead) offset = crossFree;
            else if (autoTrail) offset = 0;
            else if (align == FLEX_ALIGN_CENTER) offset = crossFree * 0.5f;
            else if (align == FLEX_ALIGN_FLEX_END) offset = crossFree;
            it.crossPos = line.crossPos + it.margin[crossFlowLead] + offset;
        }
    }

    // Final sizes of the items, their subtrees, and their places.
    for (Item& it : items) {
        FlexNode* c = it.node;
        const float w = axes.row ? it.target : it.cross;
        const float h = axes.row ? it.cross : it.target;
        // Has to precede the inset code below, which reads the child's layout.direction as set by
        // this call.
        Measure(c, w, FLEX_MEASURE_EXACTLY, h, FLEX_MEASURE_EXACTLY, finalRefW, finalRefH, direction, true);
        float mainPos = it.mainPos;
        // In a reversed container of 100, an item of 30 at flow position 0 lands at 70.
        if (axes.mainReverse) mainPos = innerMain - it.mainPos - it.target;
        float crossPos = it.crossPos;
        if (s.flexWrap == FLEX_WRAP_REVERSE) crossPos = innerCross - it.crossPos - it.cross;
        // Places count from the container's outer edge, so its padding and border come first.
        const float x = pad[0] + bor[0] + (axes.row ? mainPos : crossPos);
        const float y = pad[1] + bor[1] + (axes.row ? crossPos : mainPos);
        // Relative insets shift the box without moving its neighbours.
        float dx = 0, dy = 0;
        if (c->style.positionType == FLEX_POSITION_RELATIVE) {
            const int32_t cdir = c->layout.direction;
            const float l = Resolve(EdgeValue(c->style.position, FLEX_EDGE_LEFT, cdir), finalRefW);
            const float r = Resolve(EdgeValue(c->style.position, FLEX_EDGE_RIGHT, cdir), finalRefW);
            const float t = Resolve(EdgeValue(c->style.position, FLEX_EDGE_TOP, cdir), finalRefH);
            const float b = Resolve(EdgeValue(c->style.position, FLEX_EDGE_BOTTOM, cdir), finalRefH);
            // Left wins over right and top over bottom; right 5 alone moves the box 5 to the left.
            dx = Defined(l) ? l : Defined(r) ? -r : 0;
            dy = Defined(t) ? t : Defined(b) ? -b : 0;
        }
        c->layout.left = x + dx;
        c->layout.top = y + dy;
        for (int e = 0; e < 4; ++e) c->layout.margin[e] = it.margin[e];
    }
    // Absolute children took no part in lines or content size above; they are placed last, against
    // the container's final box.
    for (FlexNode* c : absolute) {
        LayoutAbsoluteChild(node, c, innerW, innerH, pad, bor, direction, axes);
        const int32_t cdir = c->layout.direction;
        for (int e = 0; e < 4; ++e) c->layout.margin[e] = EdgeLength(c->style.margin, e, cdir, innerW);
    }
    node->dirty = false;
}

// Rounds boxes to whole pixels through their absolute edges, and fills in
// right and bottom.
void RoundTree(FlexNode* node, float absLeft, float absTop, float parentW, float parentH) {
    FlexLayoutResult& l = node->layout;
    // The unrounded edges are handed down to the children, so rounding errors do not add up with
    // depth.
    const float left = absLeft + l.left, top = absTop + l.top;
    const float right = left + l.width, bottom = top + l.height;
    l.left = roundf(l.left);
    l.top = roundf(l.top);
    // The difference of rounded edges can differ from the rounded width: left 10.4 and width 10.4
    // end at 20.8, so the box runs from 10 to 21 and is 11 wide, not 10.
    l.width = roundf(right) - roundf(left);
    l.height = roundf(bottom) - roundf(top);
    // Worked out from rounded values, so left, width and right add up to the parent's rounded
    // width.
    l.right = Defined(parentW) ? parentW - l.left - l.width : 0;
    l.bottom = Defined(parentH) ? parentH - l.top - l.height : 0;
    for (FlexNode* c : node->children) RoundTree(c, left, top, l.width, l.height);
}

}  // namespace

// Edges, minimums and maximums start as unset, not 0: EdgeFor would take a 0 as set and never
// reach the horizontal, vertical or all entry.
FlexStyle::FlexStyle()
    : flex(kFlexUndefined), flexGrow(kFlexUndefined), flexShrink(kFlexUndefined), aspectRatio(kFlexUndefined),
      flexBasis{kFlexUndefined, FLEX_UNIT_AUTO}, width{kFlexUndefined, FLEX_UNIT_AUTO},
      height{kFlexUndefined, FLEX_UNIT_AUTO}, minWidth{kFlexUndefined, FLEX_UNIT_UNDEFINED},
      minHeight{kFlexUndefined, FLEX_UNIT_UNDEFINED}, maxWidth{kFlexUndefined, FLEX_UNIT_UNDEFINED},
      maxHeight{kFlexUndefined, FLEX_UNIT_UNDEFINED} {
    for (int e = 0; e < kFlexEdgeCount; ++e) {
        margin[e] = position[e] = padding[e] = FlexValue{kFlexUndefined, FLEX_UNIT_UNDEFINED};
        border[e] = kFlexUndefined;
    }
    for (float& g : gap) g = kFlexUndefined;
}

// The node belongs to the caller until it is passed to Flex_FreeNode; being inserted under a
// parent does not change that.
FlexNode* Flex_NewNode() { return new FlexNode(); }

void Flex_FreeNode(FlexNode* node) {
    if (node == nullptr) return;
    if (node->parent != nullptr) Flex_RemoveChild(node->parent, node);
    // Children are not deleted with the node. They become roots of their own, without a pointer to
    // the deleted parent.
    for (FlexNode* c : node->children) c->parent = nullptr;
    delete node;
}

void Flex_InsertChild(FlexNode* parent, FlexNode* child, int32_t index) {
    // A child that already has a parent is refused without a message, so moving one takes a
    // Flex_RemoveChild first. That keeps a node in at most one child list.
    if (parent == nullptr || child == nullptr || child->parent != nullptr) return;
    // An index equal to the count appends: with 3 children, 0 to 3 are accepted.
    if (index < 0 || index > int32_t(parent->children.size())) return;
    parent->children.insert(parent->children.begin() + index, child);
    child->parent = parent;
    Flex_MarkDirty(parent);
}

void Flex_RemoveChild(FlexNode* parent, FlexNode* child) {
    // Does nothing unless the child really hangs under this parent. The removed node is not freed.
    if (parent == nullptr || child == nullptr || child->parent != parent) return;
    auto& list = parent->children;
    list.erase(std::remove(list.begin(), list.end(), child), list.end());
    child->parent = nullptr;
    Flex_MarkDirty(parent);
}

void Flex_RemoveAllChildren(FlexNode* parent) {
    if (parent == nullptr) return;
    // Done before the list is cleared, as afterwards the children could no longer be reached from
    // here.
    for (FlexNode* c : parent->children) c->parent = nullptr;
    parent->children.clear();
    Flex_MarkDirty(parent);
}

FlexNode* Flex_GetChild(const FlexNode* node, int32_t index) {
    if (node == nullptr || index < 0 || index >= int32_t(node->children.size())) return nullptr;
    return node->children[size_t(index)];
}

int32_t Flex_GetChildCount(const FlexNode* node) { return node != nullptr ? int32_t(node->children.size()) : 0; }

void Flex_SetMeasureFunc(FlexNode* node, FlexMeasureFunc measure) {
    // Used only while the node has no children. The node itself must not be null.
    node->measure = measure;
    Flex_MarkDirty(node);
}

void Flex_MarkDirty(FlexNode* node) {
    // Marks the node and its ancestors, and stops at the first one that is already marked.
    for (FlexNode* n = node; n != nullptr && !n->dirty; n = n->parent) n->dirty = true;
}

void Flex_SetValue(FlexValue* field, float value, int32_t unit) {
    // Drops the number that came with a unit that has no use for it. Only the field is known here,
    // so no node is marked dirty by this call.
    if (unit == FLEX_UNIT_AUTO || unit == FLEX_UNIT_UNDEFINED) value = kFlexUndefined;
    *field = FlexValue{value, unit};
}

// Reports the style's own entry and leaves out the flex shorthand: with flex 2 and no flexGrow
// this gives 0, although layout grows the item by 2.
float Flex_GetFlexGrow(const FlexNode* node) {
    return Defined(node->style.flexGrow) ? node->style.flexGrow : 0.0f;
}
float Flex_GetFlexShrink(const FlexNode* node) {
    return Defined(node->style.flexShrink) ? node->style.flexShrink : 0.0f;
}

FlexValue Flex_ReportValue(const FlexValue& v) {
    if (v.unit == FLEX_UNIT_AUTO || v.unit == FLEX_UNIT_UNDEFINED) return FlexValue{kFlexUndefined, v.unit};
    return v;
}

void Flex_CalculateLayout(FlexNode* node, float width, float height, int32_t direction) {
    if (node == nullptr) return;
    const FlexStyle& s = node->style;
    const int32_t dir = direction == FLEX_DIR_INHERIT ? FLEX_DIR_LTR : direction;
    // Makes the measurements cached in the nodes stale, so edits made since the last calculation
    // take effect.
    ++g_LayoutPass;
    // The root takes its own size when it has one, else fills the space given.
    float w, h;
    StyleSize(s, width, height, &w, &h);
    int32_t wMode = FLEX_MEASURE_EXACTLY, hMode = FLEX_MEASURE_EXACTLY;
    float margin[4];
    for (int e = 0; e < 4; ++e) margin[e] = EdgeLength(s.margin, e, dir, width);
    if (!Defined(w)) {
        // The root's margins come out of the space given: a width of 300 with margins of 10 leaves
        // 280. An undefined width stays free, and the root is then sized by its content.
        w = Defined(width) ? width - margin[0] - margin[2] : kFlexUndefined;
        wMode = Defined(w) ? FLEX_MEASURE_EXACTLY : FLEX_MEASURE_UNDEFINED;
    }
    if (!Defined(h)) {
        h = Defined(height) ? height - margin[1] - margin[3] : kFlexUndefined;
        hMode = Defined(h) ? FLEX_MEASURE_EXACTLY : FLEX_MEASURE_UNDEFINED;
    }
    LayoutNode(node, w, wMode, h, hMode, width, height, dir, true);
    node->layout.left = margin[0];
    node->layout.top = margin[1];
    for (int e = 0; e < 4; ++e) node->layout.margin[e] = margin[e];
    // Comes last, as LayoutNode needs the fractional sizes. Rounding does not build up over
    // calculations, since each one computes the boxes anew.
    RoundTree(node, 0, 0, width, height);
}
