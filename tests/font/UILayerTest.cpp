// UI layers read from a "UILR" chunk built here: attached at the first room
// start, their elements placed in the boxes the layout gives them.
#include <gtest/gtest.h>

#include "runner/code/Kwl.h"
#include "runner/io/Buffer.h"
#include "runner/object/Instance.h"
#include "runner/room/Room_Layers.h"
#include "runner/run/RoomLife.h"
#include "tests/font/UILayerFixture.h"
#include "tests/support/InProcessRunner.h"

using namespace uitest;
using namespace kw::uilayer;

KWL_EVENT(kwl_RoomCC_rmUI_0_Create) {}

namespace {

pack::UIValue Points(float v) { return pack::UIValue{v, 1}; }

// "hud": a view-space row with 10 points of padding holding
//   left  (100 wide): a sprite anchored bottom-right at (-4, -4) and a
//                     sprite tiled across,
//   fill  (grows, clips): a sprite stretched across keeping its aspect,
//   abs   (absolute at 300, 200, 200 x 100): the widget instance stretched both ways;
// "menu": a GUI-space layer with two sprites and a record of an unknown kind.
std::vector<pack::UILayerInfo> TwoLayers() {
    pack::UILayerInfo hud;
    hud.name = "hud";
    hud.space = 2;
    hud.container.flexDirection = 2;
    hud.container.paddingLeft = hud.container.paddingRight = Points(10);
    hud.container.paddingTop = hud.container.paddingBottom = Points(10);
    pack::UINodeInfo left = pack::UIPanel("left");
    left.panel.width = Points(100);
    pack::UINodeInfo corner = pack::UIElement(5, kWideSprite);
    corner.element.anchor = ORIGIN_BOTTOM_RIGHT;
    corner.element.offsetX = corner.element.offsetY = -4;
    pack::UINodeInfo tiled = pack::UIElement(5, kWideSprite);
    tiled.element.tileHorizontal = true;
    left.children = {corner, tiled};
    pack::UINodeInfo fill = pack::UIPanel("fill");
    fill.panel.flexGrow = 1;
    fill.panel.clipContent = true;
    pack::UINodeInfo banner = pack::UIElement(5, kWideSprite);
    banner.element.stretchWidth = banner.element.keepAspect = true;
    fill.children = {banner};
    pack::UINodeInfo abs = pack::UIPanel("abs");
    abs.panel.positionType = 2;
    abs.panel.left = Points(300);
    abs.panel.top = Points(200);
    abs.panel.width = Points(200);
    abs.panel.height = Points(100);
    pack::UINodeInfo widget = pack::UIElement(3, kWidget);
    widget.element.stretchWidth = widget.element.stretchHeight = true;
    abs.children = {widget};
    pack::UINodeInfo square = abs;  // 200 x 200 at (420, 240): the widget keeps its 2 : 1 aspect
    square.panel.name = "square";
    square.panel.left = Points(420);
    square.panel.top = Points(240);
    square.panel.height = Points(200);
    square.children[0].element.keepAspect = true;
    hud.children = {left, fill, abs, square};

    pack::UILayerInfo menu;
    menu.name = "menu";
    menu.space = 1;
    pack::UINodeInfo odd = pack::UIElement(2, 0);
    menu.children = {pack::UIElement(5, kWideSprite), odd, pack::UIElement(5, kWideSprite)};
    pack::UILayerInfo skipped;
    skipped.kind = 1;
    skipped.name = "skipped";
    return {hud, menu, skipped};
}

// A view-space UI layer "hud" holding one w x h panel around the element.
pack::UILayerInfo OneBox(float w, float h, const pack::UINodeInfo& element) {
    pack::UILayerInfo hud;
    hud.name = "hud";
    hud.space = 2;
    pack::UINodeInfo box = pack::UIPanel("box");
    box.panel.width = Points(w);
    box.panel.height = Points(h);
    box.children = {element};
    hud.children = {box};
    return hud;
}

UILayerContainer* PanelOf(UILayer* ui, int32_t child) {
    return FlexPanel_GetContainer(Flex_GetChild(ui->node, child));
}

CLayerElement* RoomElement(const UILayerElement* e) { return CurrentRoom->GetLayerElement(e->elementId); }

TEST_F(UIGame, ChunkAttachesAtTheFirstRoomStartAndPlacesElementsInTheirBoxes) {
    ASSERT_TRUE(Load(TwoLayers()));
    // The record of another kind is skipped: two layers, each on a room layer.
    EXPECT_EQ(UILayer_FindByName("skipped"), nullptr);
    EXPECT_EQ(CurrentRoom->layerCount, 2);
    EXPECT_NE(console.text.find("Unexpected node type 2 in UILR chunk\n"), std::string::npos);
    UILayer* hud = UILayer_FindByName("hud");
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->layer, nullptr);
    EXPECT_EQ(hud->layer->depth, 1);
    EXPECT_EQ(hud->layer->space, LAYER_SPACE_VIEWPORT);
    EXPECT_EQ(UILayer_FindByName("menu")->layer->space, LAYER_SPACE_GUI);
    EXPECT_EQ(UILayer_FindByLayer(hud->layer), hud);

    // Boxes: left {10, 10, 109, 469}; fill {110, 10, 629, 469}; abs {300, 200, 499, 299}.
    const UILayerContainer* left = PanelOf(hud, 0);
    const UILayerContainer* fill = PanelOf(hud, 1);
    const UILayerContainer* abs = PanelOf(hud, 2);
    ASSERT_EQ(left->elements.size(), 2u);
    struct SpriteCase {
        const UILayerElement* element;
        float x, y, xScale, yScale;
        int32_t order;
    };
    const SpriteCase sprites[] = {
        {left->elements[0], 105, 465, 1, 1, 10},      // bottom-right corner, offsets -4
        {left->elements[1], 10, 10, 1, 1, 20},        // top-left, tiled
        {fill->elements[0], 110, 10, 10.4f, 10.4f, 30},  // 520 across at 2 : 1
    };
    for (const SpriteCase& c : sprites) {
        CLayerElement* e = RoomElement(c.element);
        ASSERT_NE(e, nullptr) << c.order;
        EXPECT_FLOAT_EQ(e->sprite.x, c.x) << c.order;
        EXPECT_FLOAT_EQ(e->sprite.y, c.y) << c.order;
        EXPECT_FLOAT_EQ(e->sprite.xScale, c.xScale) << c.order;
        EXPECT_FLOAT_EQ(e->sprite.yScale, c.yScale) << c.order;
        EXPECT_EQ(e->order, c.order);
    }
    // Clips: none for the corner; the tiled one is held to its box across and
    // to the layer's area down; the clipping panel clips to its own box.
    EXPECT_EQ(RoomElement(left->elements[0])->clip, nullptr);
    const float* tileClip = RoomElement(left->elements[1])->clip;
    ASSERT_NE(tileClip, nullptr);
    EXPECT_EQ(std::vector<float>(tileClip, tileClip + 4), (std::vector<float>{10, 0, 109, 480}));
    EXPECT_FLOAT_EQ(RoomElement(left->elements[1])->sprite.regionHeight, 460);
    const float* fillClip = RoomElement(fill->elements[0])->clip;
    ASSERT_NE(fillClip, nullptr);
    EXPECT_EQ(std::vector<float>(fillClip, fillClip + 4), (std::vector<float>{110, 10, 629, 469}));

    // The instance: stretched to 200 x 100 from its 50 x 25 box.
    CLayerElement* ie = RoomElement(abs->elements[0]);
    ASSERT_NE(ie, nullptr);
    CInstance* inst = ie->instance.instance;
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->objectIndex, kWidget);
    EXPECT_FLOAT_EQ(inst->x, 300);
    EXPECT_FLOAT_EQ(inst->y, 200);
    EXPECT_FLOAT_EQ(inst->imageXScale, 4);
    EXPECT_FLOAT_EQ(inst->imageYScale, 4);
    EXPECT_EQ(abs->elements[0]->order, 40);
    // Keeping the aspect, it fills the width and is centred down the box.
    const CInstance* kept = RoomElement(PanelOf(hud, 3)->elements[0])->instance.instance;
    EXPECT_FLOAT_EQ(kept->x, 420);
    EXPECT_FLOAT_EQ(kept->y, 290);
    EXPECT_FLOAT_EQ(kept->imageXScale, 4);
    EXPECT_FLOAT_EQ(kept->imageYScale, 4);

    // Each UI layer numbers its elements from 10 again.
    const UILayer* menu = UILayer_FindByName("menu");
    ASSERT_EQ(menu->elements.size(), 2u);
    EXPECT_EQ(menu->elements[0]->order, 10);
    EXPECT_EQ(menu->elements[1]->order, 20);
}

TEST_F(UIGame, LaterRoomStartsAttachNothingAndOffsetsAndVisibilityTakeEffectAtTheNextLayout) {
    ASSERT_TRUE(Load(TwoLayers()));
    UILayer* hud = UILayer_FindByName("hud");
    ASSERT_NE(hud, nullptr);
    CLayer* layer = hud->layer;
    ASSERT_NE(layer, nullptr);
    const int32_t layers = CurrentRoom->layerCount;
    UILayers_AttachAll();
    EXPECT_EQ(hud->layer, layer);
    EXPECT_EQ(CurrentRoom->layerCount, layers);

    CLayerElement* corner = RoomElement(PanelOf(hud, 0)->elements[0]);
    ASSERT_NE(corner, nullptr);
    hud->x = 5;
    EXPECT_FLOAT_EQ(corner->sprite.x, 105);
    UILayers_RelayoutAll(UILayerArea{0, 0, 640, 480}, LAYER_SPACE_VIEWPORT);
    EXPECT_FLOAT_EQ(corner->sprite.x, 110);
    // Only layers of the pass's space react; a hidden one keeps its layout.
    const int32_t count = hud->layoutCount;
    UILayers_RelayoutAll(UILayerArea{0, 0, 320, 240}, LAYER_SPACE_GUI);
    layer->visible = 0;
    UILayers_RelayoutAll(UILayerArea{0, 0, 320, 240}, LAYER_SPACE_VIEWPORT);
    EXPECT_EQ(hud->layoutCount, count);
    EXPECT_FLOAT_EQ(corner->sprite.y, 465);
    layer->visible = 1;
    UILayers_RelayoutAll(UILayerArea{0, 0, 320, 240}, LAYER_SPACE_VIEWPORT);
    EXPECT_FLOAT_EQ(corner->sprite.y, 225);
}

TEST_F(UIGame, TextElementsMeasureTheirPanelsAndStretchByScale) {
    pack::UILayerInfo hud;
    hud.name = "hud";
    hud.space = 2;
    hud.container.alignItems = FLEX_ALIGN_FLEX_START;
    pack::UINodeInfo sized = pack::UIPanel("sized");  // takes its text's size
    pack::UINodeInfo label = pack::UIElement(6, -1);   // the built-in font
    label.element.text = "abcd";
    sized.children = {label};
    pack::UINodeInfo wide = pack::UIPanel("wide");
    wide.panel.width = Points(84);
    wide.panel.height = Points(30);
    pack::UINodeInfo stretched = pack::UIElement(6, -1);
    stretched.element.text = "abc";
    stretched.element.stretchWidth = true;
    stretched.element.frameWidth = 5;
    wide.children = {stretched};
    hud.children = {sized, wide};
    ASSERT_TRUE(Load({hud}));
    UILayer* ui = UILayer_FindByName("hud");
    const FlexNode* sizedNode = Flex_GetChild(ui->node, 0);
    const float charWidth = sizedNode->layout.width / 4;
    ASSERT_GT(charWidth, 0);
    EXPECT_GT(sizedNode->layout.height, 0);
    // "abc" is 3 characters across; stretched to 84 its x scale is 84 / (3 w)
    // and its frame is the box's width in its own units.
    const CLayerElement* e = RoomElement(PanelOf(ui, 1)->elements[0]);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->text.xScale, 84 / (3 * charWidth));
    EXPECT_FLOAT_EQ(e->text.yScale, 1);
    EXPECT_FLOAT_EQ(e->text.frameWidth, 3 * charWidth);
    EXPECT_FLOAT_EQ(e->text.x, 0);
    EXPECT_FLOAT_EQ(e->text.y, sizedNode->layout.height);
    EXPECT_STREQ(e->text.text, "abc");
}

// A text of no size, empty or at scale 0, cannot be stretched: it keeps the
// description's scales, and at scale 0 its frame too.
TEST_F(UIGame, TextWithoutASizeKeepsItsScalesWhenStretched) {
    struct Case {
        const char* text;
        float scaleX, xScale, frameWidth;
    };
    const Case cases[] = {{"", 1, 1, 84}, {"abc", 0, 0, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pack::UINodeInfo stretched = pack::UIElement(6, -1);
        stretched.element.text = c.text;
        stretched.element.scaleX = c.scaleX;
        stretched.element.stretchWidth = true;
        stretched.element.frameWidth = 5;
        ASSERT_TRUE(Load({OneBox(84, 30, stretched)}));
        const CLayerElement* e = RoomElement(PanelOf(UILayer_FindByName("hud"), 0)->elements[0]);
        ASSERT_NE(e, nullptr);
        EXPECT_FLOAT_EQ(e->text.xScale, c.xScale);
        EXPECT_FLOAT_EQ(e->text.yScale, 1);
        EXPECT_FLOAT_EQ(e->text.frameWidth, c.frameWidth);
    }
}

// Sequence elements take their sequence's own size: an auto-sized panel
// around one is that size, and stretching scales from it (keep-aspect in a
// 200-wide box makes a 50 x 25 sequence 4 times larger both ways). A
// sequence without a size, or a missing one, measures {0, 0} and keeps its
// scales.
TEST_F(UIGame, SequenceElementsMeasureAndStretchByTheirSequencesSize) {
    pack::SequenceInfo sized;
    sized.name = "seqSized";
    sized.width = 50;
    sized.height = 25;
    pack::SequenceInfo sizeless;
    sizeless.name = "seqSizeless";
    sequences = {sized, sizeless};
    struct Case {
        int32_t sequence;
        float panelWidth, panelHeight, xScale, yScale;
    };
    const Case cases[] = {{0, 50, 25, 4, 4}, {1, 0, 0, 1, 1}, {7, 0, 0, 1, 1}};
    for (const Case& c : cases) {
        pack::UILayerInfo hud;
        hud.name = "hud";
        hud.space = 2;
        hud.container.flexDirection = 2;  // a row whose panels keep their own height
        hud.container.alignItems = FLEX_ALIGN_FLEX_START;
        pack::UINodeInfo natural = pack::UIPanel("natural");
        natural.children = {pack::UIElement(4, c.sequence)};
        pack::UINodeInfo box = pack::UIPanel("box");
        box.panel.positionType = 2;
        box.panel.width = Points(200);
        box.panel.height = Points(300);
        pack::UINodeInfo stretched = pack::UIElement(4, c.sequence);
        stretched.element.stretchWidth = stretched.element.keepAspect = true;
        stretched.element.speedType = 1;
        box.children = {stretched};
        hud.children = {natural, box};
        ASSERT_TRUE(Load({hud}));
        UILayer* ui = UILayer_FindByName("hud");
        const FlexNode* naturalNode = Flex_GetChild(ui->node, 0);
        EXPECT_FLOAT_EQ(naturalNode->layout.width, c.panelWidth) << c.sequence;
        EXPECT_FLOAT_EQ(naturalNode->layout.height, c.panelHeight) << c.sequence;
        const CLayerElement* e = RoomElement(PanelOf(ui, 1)->elements[0]);
        ASSERT_NE(e, nullptr);
        EXPECT_FLOAT_EQ(e->sequence.xScale, c.xScale) << c.sequence;
        EXPECT_FLOAT_EQ(e->sequence.yScale, c.yScale) << c.sequence;
        EXPECT_EQ(e->sequence.speedType, 1) << c.sequence;  // the record's speed type
    }
}

// Sprites stretched with nothing to scale from get finite scales: one of no
// width keeps its scales, and one at x scale 0 has no aspect to keep, so it
// is only stretched.
TEST_F(UIGame, SpritesWithoutASizeGetFiniteScalesWhenStretched) {
    pack::SpriteInfo flat;
    flat.name = "sFlat";
    flat.width = 0;
    flat.height = 25;
    moreSprites = {flat};
    constexpr int32_t kFlat = 1;
    struct Case {
        const char* what;
        int32_t sprite;
        float scaleX;
        bool stretchHeight, keepAspect;
        float xScale, yScale;
    };
    const Case cases[] = {
        {"no width", kFlat, 1, false, false, 1, 1},
        {"x scale 0, across", kWideSprite, 0, false, true, 4, 1},
        {"x scale 0, both ways", kWideSprite, 0, true, true, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pack::UINodeInfo sprite = pack::UIElement(5, c.sprite);
        sprite.element.scaleX = c.scaleX;
        sprite.element.stretchWidth = true;
        sprite.element.stretchHeight = c.stretchHeight;
        sprite.element.keepAspect = c.keepAspect;
        ASSERT_TRUE(Load({OneBox(200, 100, sprite)}));
        const CLayerElement* e = RoomElement(PanelOf(UILayer_FindByName("hud"), 0)->elements[0]);
        ASSERT_NE(e, nullptr);
        EXPECT_FLOAT_EQ(e->sprite.xScale, c.xScale);
        EXPECT_FLOAT_EQ(e->sprite.yScale, c.yScale);
    }
}

// An instance whose code sets its x scale to 0 and turns it a quarter is
// still measured by its box, 25 across and nothing down: the box is not
// divided by the zero scale, which would make its panel infinitely wide.
TEST_F(UIGame, AnInstanceAtXScale0MeasuresItsBoxUndivided) {
    pack::SpriteInfo masked = WideSpriteInfo("sMasked");
    masked.frames = {pack::Label()};  // a frame: the instance's box comes from the sprite's
    moreSprites = {masked};
    pack::ObjectInfo turned;
    turned.name = "oTurned";
    turned.sprite = 1;
    moreObjects = {turned};
    pack::UILayerInfo hud;
    hud.name = "hud";
    hud.space = 2;
    hud.container.flexDirection = 2;
    hud.container.alignItems = FLEX_ALIGN_FLEX_START;
    pack::UINodeInfo natural = pack::UIPanel("natural");
    natural.children = {pack::UIElement(3, 1)};
    hud.children = {natural};
    ASSERT_TRUE(Load({hud}));
    UILayer* ui = UILayer_FindByName("hud");
    const FlexNode* node = Flex_GetChild(ui->node, 0);
    EXPECT_FLOAT_EQ(node->layout.width, 50);
    const CLayerElement* e = RoomElement(PanelOf(ui, 0)->elements[0]);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->instance.instance, nullptr);
    const double id = e->instance.instance->id;
    Call("variable_instance_set", {Num(id), Str("image_xscale"), Num(0)});
    Call("variable_instance_set", {Num(id), Str("image_angle"), Num(90)});
    UILayers_RelayoutAll(UILayer_GetViewArea(), LAYER_SPACE_VIEWPORT);
    EXPECT_FLOAT_EQ(node->layout.width, 25);
    EXPECT_NEAR(node->layout.height, 0, 1e-3);
}

TEST_F(UIGame, APhysicsObjectOnAUILayerGetsItsBody) {
    physicsWidget = true;
    pack::UILayerInfo hud;
    hud.name = "hud";
    hud.space = 2;
    hud.children = {pack::UIElement(3, kWidget)};
    ASSERT_TRUE(Load({hud}));
    const UILayer* ui = UILayer_FindByName("hud");
    ASSERT_EQ(ui->elements.size(), 1u);
    const CLayerElement* e = RoomElement(ui->elements[0]);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->instance.instance, nullptr);
    EXPECT_NE(e->instance.instance->physicsObject, nullptr);
}

uint32_t U32At(const IBuffer& b, int32_t at) {
    uint32_t v = 0;
    memcpy(&v, b.data + at, 4);
    return v;
}

TEST_F(UIGame, TheRoomLayersOfUILayersTravelToTheNextRoom) {
    ASSERT_TRUE(Load(TwoLayers()));
    UILayer* hud = UILayer_FindByName("hud");
    CLayer* layer = hud->layer;
    const UILayerElement* corner = PanelOf(hud, 0)->elements[0];
    Room_Switch(1);
    ASSERT_EQ(Room_Current, 1);
    EXPECT_EQ(CurrentRoom->GetLayer(layer->id), layer);
    EXPECT_EQ(hud->layer, layer);
    ASSERT_NE(RoomElement(corner), nullptr);
    const CLayerElement* ie = RoomElement(PanelOf(hud, 2)->elements[0]);
    ASSERT_NE(ie, nullptr);
    EXPECT_EQ(Instance_FindById(ie->instance.instanceId), ie->instance.instance);
    // Laid out in the new room's view space: 320 x 240.
    UILayers_RelayoutAll(UILayer_GetViewArea(), LAYER_SPACE_VIEWPORT);
    EXPECT_FLOAT_EQ(RoomElement(corner)->sprite.y, 225);
}

TEST_F(UIGame, EmptyAndMissingChunksMakeNoUILayersAndAnEmptyDebugListing) {
    for (bool chunk : {true, false}) {
        ASSERT_TRUE(Load({}, chunk));
        EXPECT_EQ(CurrentRoom->layerCount, 0);
        IBuffer listing;
        UILayer_WriteDebugData(&listing, 0);
        EXPECT_EQ(listing.position, 4);
        EXPECT_EQ(U32At(listing, 0), 0u);
    }
}

// Only an instance element with an instance id and creation code is listed:
// code index, bytecode address (none: compiled), its name as a text ("<null>"
// without a debug-symbol file) and its instance id.
TEST_F(UIGame, DebugListingNamesInstanceElementsWithCreationCode) {
    pack::UILayerInfo hud;
    hud.name = "hud";
    hud.space = 2;
    pack::UINodeInfo panel = pack::UIPanel("p");
    pack::UINodeInfo coded = pack::UIElement(3, kWidget);
    coded.element.creationCode = 0;
    coded.element.instanceId = 100042;
    pack::UINodeInfo noId = coded;
    noId.element.instanceId = -1;
    panel.children = {pack::UIElement(3, kWidget), noId, coded, pack::UIElement(5, kWideSprite)};
    hud.children = {panel};
    ASSERT_TRUE(Load({hud}, true, {"kwl_RoomCC_rmUI_0_Create"}));
    IBuffer listing;
    UILayer_WriteDebugData(&listing, 0);
    ASSERT_EQ(U32At(listing, 0), 1u);
    EXPECT_EQ(U32At(listing, 4), 0u);
    EXPECT_EQ(U32At(listing, 16), 7u);
    EXPECT_STREQ(reinterpret_cast<const char*>(listing.data + 20), "<null>");
    EXPECT_EQ(listing.position, 4 + 4 + 8 + 4 + 7 + 4);
    EXPECT_EQ(U32At(listing, 27), 100042u);
}

TEST_F(UIGame, ARecordThatNamesItselfIsCutOffAndBadOffsetsAreRefused) {
    pack::Builder b;
    pack::GeneralInfo general;
    general.roomOrder = {0};
    pack::WriteGeneral(b, general);
    pack::RoomInfo room;
    room.name = "rmUI";
    pack::WriteRooms(b, {room});
    pack::Chunk c = b.AddChunk("UILR");
    pack::Label record = b.NewLabel("record"), data = b.NewLabel("data");
    pack::Label panel = b.NewLabel("panel"), panelData = b.NewLabel("panelData");
    c.U32(3);
    c.U32(0x7FFFFFF0);  // outside the package
    c.U32(0);           // none
    c.Ref(record);
    c.Bind(record);
    c.U32(0);
    c.Ref(data);
    c.U32(1);
    c.Ref(panel);
    c.Bind(data);
    c.Str("loop");
    c.I32(2);
    c.U32(1);
    c.Pad(64);
    c.Bind(panel);  // a panel whose only child is itself
    c.U32(1);
    c.Ref(panelData);
    c.U32(1);
    c.Ref(panel);
    c.Bind(panelData);
    c.Pad(200);
    m_package = b.Build();
    Runner_Reset();
    ASSERT_TRUE(Runner_LoadPackage(m_package.data(), m_package.size()));
    EXPECT_NE(console.text.find("UILR chunk: a record reaches outside the package"), std::string::npos);
    EXPECT_NE(console.text.find("is named twice; skipped\n"), std::string::npos);
    Run_SetRunning(false);
    Run_Start();
    ASSERT_NE(UILayer_FindByName("loop"), nullptr);
    EXPECT_EQ(CurrentRoom->layerCount, 1);
}

// The end of a run lets the package's UI layers go: a next game in the same
// process starts from its own chunk alone.
TEST_F(UIGame, TheEndOfARunForgetsTheUILayers) {
    ASSERT_TRUE(Load(TwoLayers()));
    ASSERT_NE(UILayer_FindByName("hud"), nullptr);
    Runner_Finalise();
    EXPECT_EQ(UILayer_FindByName("hud"), nullptr);
    EXPECT_EQ(UILayer_FindByName("menu"), nullptr);
}

// A viewport-space room layer moves the UI layer linked to it, and showing
// it again lays it out once.
TEST_F(UIGame, LayerBuiltinsOfAUILayersRoomLayerReachTheUILayer) {
    pack::UILayerInfo hud;
    hud.name = "hud_gui_layer";
    hud.space = 2;
    hud.children = {pack::UIElement(5, kWideSprite)};
    ASSERT_TRUE(Load({hud}));
    UILayer* ui = UILayer_FindByName("hud_gui_layer");
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(ui->layer, nullptr);
    const int32_t id = ui->layer->id;
    auto layer = [id] {
        RValue v;
        Value_InitRefTyped(&v, REF_LAYER, id);
        return v;
    };
    Call("layer_x", {layer(), Num(7)});
    EXPECT_EQ(ui->x, 7);
    EXPECT_EQ(Call("layer_get_x", {layer()}), 7);
    EXPECT_EQ(ui->layer->xOffset, 0);
    const int32_t laidOut = ui->layoutCount;
    Call("layer_set_visible", {layer(), Num(0)});
    EXPECT_EQ(ui->layoutCount, laidOut);
    Call("layer_set_visible", {layer(), Num(1)});
    EXPECT_EQ(ui->layoutCount, laidOut + 1);
    EXPECT_EQ(Call("layer_get_visible", {layer()}), 1);
    RValue node = CallValue("layer_get_flexpanel_node", {Str("hud_gui_layer")});
    EXPECT_EQ(Value_RefType(&node), REF_FLEXPANEL);
    Value_Free(&node);
    RValue none = CallValue("layer_get_flexpanel_node", {Str("HUD_gui_layer")});
    EXPECT_EQ(Value_Kind(&none), VALUE_UNDEFINED);
}

}  // namespace
