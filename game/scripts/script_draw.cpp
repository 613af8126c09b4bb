// The script file script_draw: the game's drawing routines. Here so far: the
// character-width cache the boot script fills, in its least form.
#include <initializer_list>

#include "game/names/Names.h"

// function store_CharWidths(): the font tables, empty until the fonts'
// measures are filled in.
KWL_ROUTINE(kwl_Script_store_CharWidths, 0) {
    global[g::fontParameters] = Call(fn::array_create, 0);
    global[g::fontSpaces] = Call(fn::array_create, 0);
    global[g::fontMenuOffset] = Call(fn::array_create, 0);
    global[g::keyWidth] = Call(fn::array_create, 0);
}

// ---- the text queue of the stage manager, in its least form ----

// function text_Variables(mode = -1, withTimers = 0): mode -1 gives the caller
// its text queue; 9999 empties the four queues; 10000 does nothing.
KWL_ROUTINE(kwl_Script_text_Variables, 2) {
    Val mode = arg(0, -1);
    if (Eq(mode, -1)) {
        self[list_Text] = -1;
        self[list_Text_Offset] = -1;
        for (int pass = 3; pass >= 0; --pass) {
            self[list_Text][pass] = Call(fn::ds_list_create);
            self[list_Text_Offset][pass] = 0;
        }
        self[textSurface] = -1;
        self[textSurface_GUI] = -1;
        self[flushText] = 0;
        self[coordShift] = -1;
        self[csCount] = 0;
    } else if (Eq(mode, 9999)) {
        if (Not(Has(self, list_Text))) return;
        if (Not(Call(fn::is_array, self[list_Text]))) return;
        for (int pass = 0; pass < 4; ++pass) {
            Call(fn::ds_list_clear, self[list_Text][pass]);
            self[list_Text_Offset][pass] = 0;
        }
    }
}

// function store_Text(x, y, text, font, colour, align, ..., event): queues a
// text on the stage manager for a draw event (8, 73, 64, 75).
KWL_ROUTINE(kwl_Script_store_Text, 11) {
    Val pass = arg(10);
    Val queue = 0;
    if (Eq(pass, 73)) queue = 1;
    if (Eq(pass, 64)) queue = 2;
    if (Eq(pass, 75)) queue = 3;
    Val text = Call(fn::string, arg(2));
    Val owner = self[id];
    if (Not(self[canDrawText])) owner = AssetRef(REF_OBJECT, 1123);
    for (auto manager : With(owner)) Call(fn::ds_list_add, self[list_Text][queue], text);
}

// function draw_HiddenObjects(show = 1 - option_Debug_Collision): the
// objects that hide themselves follow their own hide flag.
KWL_ROUTINE(kwl_Script_draw_HiddenObjects, 1) {
    Val show = arg(0, 1 - global[g::option_Debug_Collision]);
    for (int32_t object : {1243, 1246, 1248, 1210, 540, 516}) {
        for (auto inst : With(AssetRef(REF_OBJECT, object))) {
            self[visible] = 1;
            if (IsTrue(show)) self[visible] = Not(self[hide]);
        }
    }
}

// ---- least forms object clean-up relies on ----

// function clear_Surface_Ice(): the caller's ice surfaces are freed.
KWL_ROUTINE(kwl_Script_clear_Surface_Ice, 0) {
    const kwl::Var* surfaces[] = {&surface_Ice, &surface_Ice_Instances, &surface_Ice_RearInstances, &surface_Ice_RearTiles,
                                  &surface_Ice_Tiles, &resizeSurface};
    for (const kwl::Var* surface : surfaces) {
        if (Has(self, *surface) && IsTrue(Call(fn::surface_exists, self[*surface]))) Call(fn::surface_free, self[*surface]);
    }
}

// function clear_Surface_Text(lists = !persistent): the caller's text
// surfaces are freed, and with lists its text lists.
KWL_ROUTINE(kwl_Script_clear_Surface_Text, 1) {
    Val lists = arg(0, Not(self[persistent]));
    if (Has(self, textSurface) && IsTrue(Call(fn::surface_exists, self[textSurface]))) Call(fn::surface_free, self[textSurface]);
    if (Has(self, textSurface_GUI) && IsTrue(Call(fn::surface_exists, self[textSurface_GUI]))) Call(fn::surface_free, self[textSurface_GUI]);
    if (Not(lists) || !Has(self, list_Text) || Not(Call(fn::is_array, self[list_Text]))) return;
    for (Val i = 0; Lt(i, Call(fn::array_length, self[list_Text])); i += 1) {
        if (IsTrue(Call(fn::ds_exists, self[list_Text][i], 2))) Call(fn::ds_list_destroy, self[list_Text][i]);
    }
    self[list_Text] = -1;
}

// function surface_Water(free): with free, the caller's water surfaces go.
KWL_ROUTINE(kwl_Script_surface_Water, 1) {
    if (Not(arg(0))) return;
    const kwl::Var* surfaces[] = {&instanceSurface, &instanceSurface2, &tileSurface, &tileSurfaceRear, &waterSurface, &resizeSurface};
    for (const kwl::Var* surface : surfaces) {
        if (Has(self, *surface) && IsTrue(Call(fn::surface_exists, self[*surface]))) Call(fn::surface_free, self[*surface]);
    }
}
