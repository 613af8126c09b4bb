// The script file script_draw, its surfaces: a water body's distortion and
// water passes, the ice map composed on the stage's surface, the surfaces'
// resets and frees, and the bonus warps drawn as windows onto space.
//
// The view-sized surfaces here are 340 x 200: the view with a margin of 10
// pixels all round, drawn into the room with their corner 10 pixels above
// and left of the view.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace a = game::assets;

namespace {

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Shader(int32_t index) { return kwl::Frame::AssetRef(REF_SHADER, index); }

constexpr double kWhite = 16777215;
constexpr int kBlendNormal = 0;
constexpr int kBlendSubtract = 3;
// Source times destination alpha, destination times one minus it: what is
// drawn shows only where the target's alpha is.
constexpr int kBlendSrcDestAlpha = 7;
constexpr int kBlendInvDestAlpha = 8;
// The view-sized surfaces and their margin.
constexpr int kSurfaceW = 340;
constexpr int kSurfaceH = 200;
constexpr int kMargin = 10;
// The colour of the warp's nearest space layer.
constexpr double kSpaceTint = 3808542;

// Frees each surface the caller holds in one of the variables, in order.
void FreeSurfaces(kwl::Frame& f, std::initializer_list<const kwl::Var*> names) {
    for (const kwl::Var* name : names) {
        if (!f.Has(f.self, *name)) continue;
        if (IsTrue(f.Call(fn::surface_exists, f.self[*name]))) f.Call(fn::surface_free, f.self[*name]);
    }
}

}  // namespace

// ---- water ----

// function surface_Water(free = 0): with free, the caller's water surfaces
// that exist are freed (the variables keep their ids); without, every water
// surface variable is set to -1.
KWL_ROUTINE(kwl_Script_surface_Water, 1) {
    std::initializer_list<const kwl::Var*> surfaces = {
        &instanceSurface, &instanceSurface2, &tileSurface, &tileSurfaceRear, &waterSurface,
        &resizeSurface, &resizeTileSurfaceRear, &resizeInstanceSurface, &resizeTileSurface};
    if (IsTrue(arg(0, 0))) {
        FreeSurfaces(*this, surfaces);
        return;
    }
    for (const kwl::Var* surface : surfaces) self[*surface] = -1;
}

// function surface_InOut(free = 0): the same for the spire event's two
// surfaces.
KWL_ROUTINE(kwl_Script_surface_InOut, 1) {
    std::initializer_list<const kwl::Var*> surfaces = {&surface_IN, &surface_OUT};
    if (IsTrue(arg(0, 0))) {
        FreeSurfaces(*this, surfaces);
        return;
    }
    for (const kwl::Var* surface : surfaces) self[*surface] = -1;
}

// function draw_Water(): the screen behind the body, warped and cut to the
// body's rectangle (while the distortion is on), then the body's water
// (fill, one-pixel line, ripple strip) through the wave shader.
KWL_ROUTINE(kwl_Script_draw_Water, 0) {
    Val brush = Spr(a::kOverlaySprite);
    if (IsTrue(self[drawShader]) && IsTrue(Call(fn::surface_exists, self[tileSurface])) &&
        IsTrue(Call(fn::surface_exists, self[resizeTileSurface]))) {
        Call(fn::surface_set_target, self[tileSurface]);
        Call(fn::draw_clear_alpha, 0, 0);
        Call(fn::draw_sprite_ext, brush, 0, 0, 0, kSurfaceW - 8, kSurfaceH - 8, 0, 0, 1);
        Call(fn::gpu_set_blendmode, kBlendSubtract);
        Call(fn::draw_sprite_ext, brush, 0, self[cutoutX], self[cutoutY], self[surfaceWidth] - 2, self[surfaceHeight], 0,
             kWhite, 1);
        Call(fn::gpu_set_blendmode, kBlendNormal);
        Call(fn::surface_reset_target);
        Call(fn::surface_set_target, self[resizeTileSurface]);
        Call(fn::draw_clear_alpha, 0, 0);
        Call(fn::shader_set, Shader(a::kShaderWaveDistortion));
        Call(fn::shader_set_uniform_f, global[g::u_strength_Wave_Distortion], self[surfaceStrength]);
        Call(fn::shader_set_uniform_f, global[g::u_pixelsInY_Wave_Distortion], self[vYb]);
        Call(fn::shader_set_uniform_f, global[g::u_time_Wave_Distortion], self[drawDistortionTime1]);
        Call(fn::draw_surface_ext, self[application_surface], kMargin, kMargin, self[appScale], self[appScale], 0,
             kWhite, 1);
        Call(fn::gpu_set_blendmode, kBlendSubtract);
        Call(fn::draw_surface, self[tileSurface], 0, 0);
        Call(fn::gpu_set_blendmode, kBlendNormal);
        Call(fn::shader_reset);
        Call(fn::surface_reset_target);
        Call(fn::draw_surface, self[resizeTileSurface], self[vXb] + self[fracVX], self[vYb] + self[fracVY]);
    }
    if (Not(Call(fn::surface_exists, self[waterSurface])) || Not(Call(fn::surface_exists, self[resizeSurface]))) return;
    Val width = self[surfaceWidth] - self[lavaOffset];
    Call(fn::surface_set_target, self[waterSurface]);
    Call(fn::draw_clear_alpha, 0, 0);
    Call(fn::draw_sprite_ext, brush, 0, self[tXr], self[tYwater], width, self[waterHeight], 0,
         Call(fn::floor, self[waterFill]), self[waterAlpha]);
    Call(fn::draw_sprite_ext, brush, 0, self[tXr], self[tYwater], width, 1, 0, Call(fn::floor, self[waterOutline]),
         self[waterOutlineAlpha]);
    Call(fn::surface_reset_target);
    Call(fn::surface_set_target, self[resizeSurface]);
    Call(fn::draw_clear_alpha, 0, 0);
    Call(fn::draw_sprite_ext, Spr(a::kSpriteWaterRipple), global[g::frame_Water_Ripple], self[tXr2], self[tYripple],
         self[rippleWidth], 1, 0, Call(fn::floor, self[rippleFill]), self[rippleAlpha]);
    Call(fn::shader_set, Shader(a::kShaderWave));
    Call(fn::shader_set_uniform_f, global[g::u_pixelH_Wave], self[pH]);
    Call(fn::shader_set_uniform_f, global[g::u_pixelW_Wave], self[pW]);
    Call(fn::shader_set_uniform_f, global[g::u_pixelsInX_Wave], self[pIn]);
    Call(fn::shader_set_uniform_f, global[g::u_time_Wave], self[drawDistortionTime2]);
    Call(fn::draw_surface, self[waterSurface], 0, 0);
    Call(fn::shader_reset);
    Call(fn::surface_reset_target);
    Call(fn::draw_surface, self[resizeSurface], self[vXb], self[vYb]);
}

// ---- ice ----

namespace {

// The ice map's composition on the stage's surface, pass by pass.
class IceMap : public kwl::Frame {
public:
    void Run();

private:
    // Each ice layer tilemap whose flag in `flags` is set, at its place.
    void TilemapPass(const kwl::Var& flags) {
        Val i = 0;
        for (Val times = self[aLength]; Gt(times, 0); times -= 1) {
            if (IsTrue(self[flags][i])) Call(fn::draw_tilemap, self[tileMaps][i], self[tileLayerX][i], self[tileLayerY][i]);
            i += 1;
        }
    }
    void Waves(const kwl::Var& waveX, const kwl::Var& waveY) {
        Call(fn::shader_set_uniform_f, global[g::u_WaveX_Wave_Distortion_Ice], self[waveX]);
        Call(fn::shader_set_uniform_f, global[g::u_WaveY_Wave_Distortion_Ice], self[waveY]);
    }
    void Gloss(const kwl::Var& sprite, const kwl::Var& glossX, const kwl::Var& glossY, const kwl::Var& alpha) {
        Call(fn::draw_sprite_tiled_ext, self[sprite], 0, self[glossX], self[glossY], 1, 1, kWhite, self[alpha]);
    }
};

void IceMap::Run() {
    if (Not(self[draw]) || Not(Call(fn::surface_exists, self[surface_Ice]))) return;
    Call(fn::surface_set_target, self[surface_Ice]);
    Call(fn::draw_clear_alpha, 0, 0);
    Call(fn::shader_set, Shader(a::kShaderWaveDistortionIce));
    Call(fn::shader_set_uniform_f, global[g::u_Position_Wave_Distortion_Ice], self[uniform_Position]);
    Call(fn::shader_set_uniform_f, global[g::u_Saturation_Wave_Distortion_Ice], self[uniform_Saturation1]);
    Call(fn::shader_set_uniform_f, global[g::u_Brightness_Wave_Distortion_Ice], self[uniform_Brightness1]);
    Waves(uniform_WaveX2, uniform_WaveY2);
    Call(fn::draw_sprite_ext, Spr(a::kSpriteIceFill), 0, 0, 0, 52, 52, 0, Call(fn::floor, global[g::weather_BackgroundColour]),
         1);
    Call(draw_Instances, undefined, "Background_Static_1"_s, self[sX], self[sY], 0, undefined, self[surface_Ice]);
    Waves(uniform_WaveX1, uniform_WaveY1);
    TilemapPass(drawTileMap1);
    Waves(uniform_WaveX2, uniform_WaveY2);
    Call(draw_Instances, undefined, "Objects"_s, self[sX], self[sY], 1, undefined, self[surface_Ice]);
    Waves(uniform_WaveX1, uniform_WaveY1);
    TilemapPass(drawTileMap2);
    Call(fn::shader_set_uniform_f, global[g::u_Saturation_Wave_Distortion_Ice], self[uniform_Saturation0]);
    Call(fn::shader_set_uniform_f, global[g::u_Brightness_Wave_Distortion_Ice], self[uniform_Brightness0]);
    Gloss(sIceBackground, gloss1X1, gloss1Y1, baseAlpha);
    Gloss(sIceBackground, gloss1X2, gloss1Y2, halfBaseAlpha);
    Gloss(sIceBack, gloss2X1, gloss2Y1, baseAlpha);
    Gloss(sIceBack, gloss2X2, gloss2Y2, halfBaseAlpha);
    Gloss(sIceMiddle, gloss3X1, gloss3Y1, halfBaseAlpha);
    Gloss(sIceMiddle, gloss3X2, gloss3Y2, quarterBaseAlpha);
    Gloss(sIceFront, gloss4X1, gloss4Y1, halfBaseAlpha);
    Gloss(sIceFront, gloss4X2, gloss4Y2, quarterBaseAlpha);
    Call(fn::shader_reset);
    TilemapPass(drawTileMap3);
    bool alphaOnly = Not(self[debug_Hitboxes]);
    if (alphaOnly) {
        Call(fn::gpu_set_blendenable, false);
        Call(fn::gpu_set_colorwriteenable, false, false, false, true);
        Call(fn::draw_set_alpha, 0);
    }
    Call(fn::draw_sprite_ext, Spr(a::kSpriteIceAlphaClear), 0, kMargin, kMargin, 34, 20, 0, 0, 0);
    Call(fn::gpu_set_blendmode, kBlendSubtract);
    TilemapPass(drawTileMap4);
    Call(fn::gpu_set_blendmode, kBlendNormal);
    if (alphaOnly) {
        Call(fn::draw_set_alpha, 1);
        Call(fn::gpu_set_colorwriteenable, true, true, true, true);
        Call(fn::gpu_set_blendenable, true);
    }
    Call(fn::surface_reset_target);
    Call(fn::draw_surface, self[surface_Ice], self[floorVX_Offset], self[floorVY_Offset]);
}

}  // namespace

// function draw_IceMap(): the stage's ice map composed on its surface and
// drawn over the room at the floor's snapped view position.
KWL_ROUTINE_FRAME(kwl_Script_draw_IceMap, IceMap, 0);

// function clear_Surface_Ice(): the caller's ice surfaces that exist are
// freed; the variables keep their ids.
KWL_ROUTINE(kwl_Script_clear_Surface_Ice, 0) {
    FreeSurfaces(*this, {&surface_Ice, &surface_Ice_Instances, &surface_Ice_RearInstances, &surface_Ice_RearTiles,
                         &surface_Ice_Tiles, &resizeSurface});
}

// ---- warps ----

// function predraw_Warp(): whether the space effect shows, the mask that
// matches the warp's sprite, the chaos scale, and (with the effect) the
// cleared rectangle, the four layers' anchors and their shared frame.
KWL_ROUTINE(kwl_Script_predraw_Warp, 0) {
    self[shaders] = IsTrue(global[g::option_Gameplay_Shaders]) && IsTrue(global[g::drawBonus]);
    if (Eq(self[sprite_index], Spr(a::kBonusGateSprite))) {
        self[maskSprite] = Spr(a::kSpriteWarpMaskGate);
    } else if (Eq(self[sprite_index], Spr(a::kSpriteWarpBack))) {
        self[maskSprite] = Spr(a::kSpriteWarpMaskBack);
    } else {
        self[maskSprite] = Spr(a::kSpriteWarpMask);
    }
    self[sX] = global[g::modifier_Chaos_SIZE_X];
    self[sY] = global[g::modifier_Chaos_SIZE_Y];
    if (Not(self[shaders])) return;
    self[mX1] = global[g::view_X];
    self[mY1] = global[g::view_Y];
    self[mX2] = self[mX1] * 0.4;
    self[mY2] = self[mY1] * 0.4;
    self[mX3] = self[mX1] * 0.6;
    self[mY3] = self[mY1] * 0.6;
    self[mX4] = self[mX1] * 0.8;
    self[mY4] = self[mY1] * 0.8;
    self[vX1] = self[mX1] - kMargin;
    self[vX2] = kSurfaceW;
    self[vY1] = self[mY1] - kMargin;
    self[vY2] = kSurfaceH;
    self[mX1] = self[mX1] * 0.2;
    self[mY1] = self[mY1] * 0.2;
    self[spaceFrame] = Of(kwl::Frame::AssetRef(REF_OBJECT, a::oGUI_BehindTransition))[background_Space_Frame];
}

// function drawEvent_Warp(x = x, y = y, shader = shaders): the warp, while
// its drawAlpha is true.
KWL_ROUTINE(kwl_Script_drawEvent_Warp, 3) {
    Val atX = arg(0, self[x]);
    Val atY = arg(1, self[y]);
    Val shader = arg(2, self[shaders]);
    if (IsTrue(self[drawAlpha])) Call(draw_Warp, atX, atY, shader);
}

namespace {

// A box in room coordinates.
struct Box {
    double left, top, right, bottom;
};

// Where a sprite drawn at (x, y) with the scales covers, as a box.
Box SpriteBox(kwl::Frame& f, const Val& sprite, const Val& x, const Val& y, const Val& xScale, const Val& yScale) {
    const double sx = ToReal(xScale), sy = ToReal(yScale);
    const double left = ToReal(x) - ToReal(f.Call(fn::sprite_get_xoffset, sprite)) * sx;
    const double top = ToReal(y) - ToReal(f.Call(fn::sprite_get_yoffset, sprite)) * sy;
    const double right = left + ToReal(f.Call(fn::sprite_get_width, sprite)) * sx;
    const double bottom = top + ToReal(f.Call(fn::sprite_get_height, sprite)) * sy;
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// The cells of a sprite tiled across the view from (x, y), as the tiled
// draw lays them, but only those that meet the box: the space layers blend
// into the target only where the warp's mask set its alpha, so cells
// outside the mask's box would change no pixel and cost the whole view.
void TiledInside(kwl::Frame& f, const Val& sprite, const Val& frame, const Val& x, const Val& y, double colour,
                 const Val& alpha, const Box& box) {
    const double width = ToReal(f.Call(fn::sprite_get_width, sprite));
    const double height = ToReal(f.Call(fn::sprite_get_height, sprite));
    if (width <= 0 || height <= 0) return;
    const double ox = ToReal(f.Call(fn::sprite_get_xoffset, sprite));
    const double oy = ToReal(f.Call(fn::sprite_get_yoffset, sprite));
    const double x0 = ToReal(x), y0 = ToReal(y);
    const double firstColumn = std::floor((box.left - x0) / width), lastColumn = std::ceil((box.right - x0) / width);
    const double firstRow = std::floor((box.top - y0) / height), lastRow = std::ceil((box.bottom - y0) / height);
    for (double row = firstRow; row < lastRow; ++row) {
        for (double column = firstColumn; column < lastColumn; ++column) {
            f.Call(fn::draw_sprite_ext, sprite, frame, x0 + column * width + ox, y0 + row * height + oy, 1, 1, 0,
                   colour, alpha);
        }
    }
}

}  // namespace

// function draw_Warp(x = x, y = y, shader = shaders): with the effect, the
// mask written into the target's alpha and the four space layers blended
// inside it; without, the mask sprite plainly. The warp's sprite over
// either.
KWL_ROUTINE(kwl_Script_draw_Warp, 3) {
    Val atX = arg(0, self[x]);
    Val atY = arg(1, self[y]);
    Val shader = arg(2, self[shaders]);
    if (IsTrue(shader)) {
        Call(fn::gpu_set_blendenable, false);
        Call(fn::gpu_set_colorwriteenable, false, false, false, true);
        Call(fn::draw_sprite_ext, Spr(a::kOverlaySprite), 0, self[vX1], self[vY1], self[vX2], self[vY2], 0, kWhite, 0);
        Call(fn::draw_sprite_ext, self[maskSprite], self[image_index], atX, atY, self[sX], self[sY], 0, kWhite, 1);
        Call(fn::gpu_set_blendenable, true);
        Call(fn::gpu_set_colorwriteenable, true, true, true, true);
        Call(fn::gpu_set_blendmode_ext, kBlendSrcDestAlpha, kBlendInvDestAlpha);
        Call(fn::gpu_set_alphatestenable, true);
        const Box mask = SpriteBox(*this, self[maskSprite], atX, atY, self[sX], self[sY]);
        // The first layer tinted and opaque; the others as plain tiled draws
        // are, in the draw alpha.
        TiledInside(*this, Spr(a::kSpriteSpaceLayer1), self[spaceFrame], self[mX1], self[mY1], kSpaceTint, 1, mask);
        const Val alpha = Call(fn::draw_get_alpha);
        TiledInside(*this, Spr(a::kSpriteSpaceLayer2), self[spaceFrame], self[mX2], self[mY2], kWhite, alpha, mask);
        TiledInside(*this, Spr(a::kSpriteSpaceLayer3), self[spaceFrame], self[mX3], self[mY3], kWhite, alpha, mask);
        TiledInside(*this, Spr(a::kSpriteSpaceLayer4), self[spaceFrame], self[mX4], self[mY4], kWhite, alpha, mask);
        Call(fn::gpu_set_alphatestenable, false);
        Call(fn::gpu_set_blendmode, kBlendNormal);
    } else {
        Call(fn::draw_sprite_ext, self[maskSprite], self[image_index], atX, atY, self[sX], self[sY], 0, kWhite, 1);
    }
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], atX, atY, self[sX], self[sY], self[image_angle],
         Call(fn::floor, self[image_blend]), self[image_alpha]);
}
