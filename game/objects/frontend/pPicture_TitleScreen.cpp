// The title pictures: pPicture_TitleScreen, the parent of every picture of
// the title screen, keeps its resting place and takes its parallax depth
// from the third "_" part of its object's name; the title text,
// oPicture_TitleScreenText_1, splits itself into nine instances, one a
// frame of its sprite, that bob on a travelling sine wave.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

// The displacement at full deflection by layer: lower layers move most.
constexpr double kLayerOffsets[] = {9, 5, 3, 1.5, 1, 0.5, 0.25};
constexpr double kDeepestOffset = 0.25;
// The title text's copies, one for each further frame of its sprite.
constexpr int kTextCopies = 8;
// The bob: 2 pixels, 6 frames of phase between neighbours.
constexpr double kBobPhase = 6;
constexpr double kBobRate = 0.1;
constexpr double kBobHeight = 2;

}  // namespace

KWL_EVENT(kwl_Object_pPicture_TitleScreen_Create_0) {
    self[startX] = self[x];
    self[startY] = self[y];
    Val parts = Call(fn::string_split, Call(fn::object_get_name, self[object_index]), "_"_s, false, 3);
    self[maxOffset] = parts[2];
    Val layer = self[maxOffset];
    double offset = kDeepestOffset;
    // Only a part made of digits reads as a layer number.
    if (Ne(layer, ""_s) && Eq(Call(fn::string_digits, layer), layer)) {
        for (int n = 0; n < 7; ++n) {
            if (Eq(Call(fn::real, layer), n)) {
                offset = kLayerOffsets[n];
                break;
            }
        }
    }
    self[maxOffset] = offset;
    self[isWord] = 0;
    self[offsetX] = 0;
    self[offsetY] = 0;
}

KWL_EVENT(kwl_Object_pPicture_TitleScreen_Step_2) { self[image_speed] = Call(imageSpeed_Scale); }

// The first begin step of the placed title text: eight copies behind it,
// each showing the next frame.
KWL_EVENT(kwl_Object_oPicture_TitleScreenText_1_Step_1) {
    if (IsTrue(self[isWord])) return;
    self[isWord] = 1;
    self[image_speed] = Call(imageSpeed_Scale, 0);
    for (int i = 1; i <= kTextCopies; ++i) {
        Val copy = Call(fn::instance_create_depth, self[x], self[y], self[depth] + i, self[object_index]);
        for (auto each : With(copy)) {
            self[isWord] = i + 1;
            self[image_index] = i;
            self[image_speed] = Call(imageSpeed_Scale, 0);
        }
    }
}

KWL_EVENT(kwl_Object_oPicture_TitleScreenText_1_Step_0) {
    self[offsetY] = Call(fn::sin, (self[isWord] * kBobPhase + global[g::frameCount_Room]) * kBobRate) * kBobHeight;
}
