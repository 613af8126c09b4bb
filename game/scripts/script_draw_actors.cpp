// The script file script_draw, its actor half: the enemies with their extra
// layers and outline surface, the enemy bodies, the grapple tongue, the
// rainbow enemy, and the player's draw event with its mounts, partner,
// smear, flashes and splats.
#include "game/names/Names.h"
#include "game/assets/Assets.h"
#include "game/scripts/EnemySpriteTable.h"

namespace a = game::assets;

namespace {

// Wraps a plain asset index as a sprite reference, so it can be compared with, or stored in, the
// instance variables that hold sprites. Obj does the same for objects.
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

constexpr double kWhite = 16777215;
// Stands both for "no look given" in draw_Enemy and for "no surface passed" in drawEvent_Enemy.
constexpr double kNoone = -4;

// The speed trail of the charging enemy: five copies behind the body, each
// fainter and further back than the one before (alpha and distance factors,
// frame step, colour 0xBBGGRR).
struct TrailCopy {
    // The factors and the frame step build up from one copy to the next, so the order of the rows
    // matters. With drawAlpha 1 the trail starts from 0.8 and the alphas come out as 0.8, 0.4,
    // 0.32, 0.224 and 0.1344.
    double alphaFactor, distanceFactor, frameStep, colour;
};
constexpr TrailCopy kTrail[] = {
    {1, 1, 0, 15523010}, {0.5, 2.5, 1, 13602986}, {0.8, 2, 1, 15921579}, {0.7, 1.75, 1, 9079527}, {0.6, 1.5, 1, 3618745},
};

}  // namespace

// ---- enemies ----

// function draw_Enemy(x = drawOffset_X, y = drawOffset_Y, xscale =
// drawSquish_X, yscale = drawSquish_Y, colour = image_blend, sprite =
// sprite_index): the enemy's body between the layers its look carries.
KWL_ROUTINE(kwl_Script_draw_Enemy, 6) {
    Val atX = arg(0, self[drawOffset_X]);
    Val atY = arg(1, self[drawOffset_Y]);
    Val xscale = arg(2, self[drawSquish_X]);
    Val yscale = arg(3, self[drawSquish_Y]);
    Val colour = arg(4, self[image_blend]);
    Val sprite = arg(5, self[sprite_index]);
    // Colour 0 is black, so the tint turns the body into a shadow. It has to be set before the
    // lambdas below run, since they capture the colour by reference and take the same tint. The
    // trail copies keep their own colours.
    if (IsTrue(global[g::enemy_ShadowTeam])) colour = 0;
    // A look the enemy has not been given matches no family's layers.
    Val look = Has(self, baseObject) ? Val(self[baseObject]) : Val(kNoone);
    // Draws one layer with the scale, angle, tint and alpha shared by the whole enemy, leaving
    // sprite, frame and position to the call.
    auto body = [&](const Val& s, const Val& frame, const Val& bx, const Val& by) {
        Call(fn::draw_sprite_ext, s, frame, bx, by, xscale, yscale, self[image_angle], colour, self[drawAlpha]);
    };
    // The string has its own position, scale and angle, but shares tint and alpha with the body.
    auto corkString = [&]() {
        Call(fn::draw_sprite_ext, self[subSprite1], global[g::frame_CorkString], self[drawOffset_X2], self[drawOffset_Y2],
             self[drawSquish_X2], self[drawSquish_Y2], self[drawAngle], colour, self[drawAlpha]);
    };
    // The petals, when present, go under the layer picked by regionVariant. Both are drawn after
    // the body and use the same poseVariant, so they stay in step with each other.
    auto petalLayers = [&]() {
        if (IsTrue(self[petals])) body(self[spriteArray][3][self[subSprite1]][self[poseVariant]], self[image_index], atX, atY);
        body(self[spriteArray][self[regionVariant]][1][self[poseVariant]], self[image_index], atX, atY);
    };
    bool corked = Eq(look, Obj(a::oPCorkerDown)) || Eq(look, Obj(a::oPCorkerSide));

    if (Eq(look, Obj(a::kAlternatingCharger)) && IsTrue(self[drawAlpha])) {
        Val alpha = self[drawAlpha] * 0.8;
        // The offset takes its sign from xscale and is subtracted from atX, so the trail falls on
        // the side away from the facing. With xscale 1 and a saved speed of 2 the distance starts
        // at 1, and the copies lie 1, 2.5, 5, 8.75 and 13.125 pixels back.
        Val distance = Clamp(xscale, -self[saved_move_Speed], self[saved_move_Speed]);
        Val frame = self[image_index];
        for (const TrailCopy& copy : kTrail) {
            alpha *= copy.alphaFactor;
            distance *= copy.distanceFactor;
            frame -= copy.frameStep;
            Call(fn::draw_sprite_ext, sprite, frame, atX - distance, atY, xscale, yscale, self[image_angle], copy.colour,
                 alpha);
        }
    } else if (corked && IsTrue(self[cork]) && IsTrue(self[drawBack])) {
        // Later draws cover earlier ones, so drawing the string here puts it behind the body. With
        // drawBack off it is drawn after the body instead, and so in front.
        corkString();
    }

    body(sprite, self[image_index], atX, atY);

    if (Eq(look, Obj(a::kNoBonusA))) {
        if (IsTrue(self[beware])) body(Spr(a::kSpriteWarningSign), self[image_index], atX, atY);
    } else if (Eq(look, Obj(a::kAlternatingCharger))) {
        if (IsTrue(self[drawAlpha])) {
            Val alpha = self[drawAlpha] * 0.25;
            // Two faint ghosts over the body, besides the trail under it. With drawAlpha 1 their
            // alphas are 0.25 and 0.125, their distances 1.05 and 1.1025 times the clamped scale,
            // their frames one and two behind, and they sit one pixel above and one below.
            Val distance = Clamp(xscale, -self[saved_move_Speed], self[saved_move_Speed]) * 1.05;
            Val frame = self[image_index] - 1;
            Call(fn::draw_sprite_ext, sprite, frame, atX - distance, atY - 1, xscale, yscale, self[image_angle], 13602986,
                 alpha);
            alpha *= 0.5;
            distance *= 1.05;
            frame -= 1;
            Call(fn::draw_sprite_ext, sprite, frame, atX - distance, atY + 1, xscale, yscale, self[image_angle], 15523010,
                 alpha);
        }
    } else if (corked) {
        if (IsTrue(self[cork]) && Not(self[drawBack])) corkString();
    } else if (Eq(look, Obj(a::kEnemyHeavy))) {
        petalLayers();
    } else if (Eq(look, Obj(a::oDevidoza))) {
        Val frame = self[image_index];
        // The cutscene step decides where the hat is: worn below 11, thrown at 11, not drawn
        // between 11 and 101, thrown again at 101, and back on the body above that. The thrown hat
        // runs on its own hatFrame.
        Val step = self[isCutscene_Cinematic];
        if (Le(step, 11)) {
            if (Eq(step, 11)) {
                body(Spr(a::kSpriteHatThrown), self[hatFrame], self[hatX], self[hatY]);
            } else {
                body(Spr(a::kSpriteHatWorn), frame, self[hatX], self[hatY]);
            }
        }
        if (Ge(step, 101)) {
            if (Eq(step, 101)) {
                body(Spr(a::kSpriteHatThrown), self[hatFrame], self[hatX], self[hatY]);
            } else {
                // These two poses hold the hat at its first frame. The change stays in the local
                // frame, so the angry face drawn below uses frame 0 as well.
                if (Eq(sprite, Spr(a::kSpriteHattedPoseB)) || Eq(sprite, Spr(a::kSpriteHattedPoseA))) frame = 0;
                body(Spr(a::kSpriteHatBack), frame, atX, atY);
            }
        }
        if (IsTrue(self[isAngry]) && Ne(self[spritePose], 1)) body(Spr(a::kSpriteAngryFace), frame, self[x], self[y]);
    } else if (Eq(look, Obj(a::pEnemyDeath))) {
        // A dying enemy carries the death object as its look, and its former kind is found in
        // target_Object. This keeps the petals on the body while it dies.
        if (Eq(self[target_Object], Obj(a::kEnemyHeavy))) petalLayers();
    } else if (Has(self, accessories)) {
        // Drops the fraction toward zero: 2.7 gives 2. A negative value stays negative, so the
        // loop below does not run at all.
        Val count = Call(fn::floor, Abs(self[accessories])) * Sign(self[accessories]);
        for (Val i = 0; Lt(i, count); i += 1) {
            Val layer = self[accessoryVariants][i];
            // A zero entry is an empty slot and is skipped, while later slots are still drawn.
            if (!IsTrue(layer)) continue;
            Val cell = game::enemy::SpriteCell(*this, self[spriteArray], self[regionVariant], layer, self[poseVariant]);
            // A result of -1 or lower means there is no sprite for this layer and pose, so nothing
            // is drawn for it.
            if (Gt(cell, -1)) body(cell, self[image_index], atX, atY);
        }
    }
}

// function drawEvent_Enemy(x, y, xscale, yscale, colour = white, sprite,
// surface = -4): the enemy plainly, or through its outline: drawn into its
// own surface, which goes to the room through the outline shader. A caller
// already drawing into a surface gets the plain draw tinted with cAll.
KWL_ROUTINE(kwl_Script_drawEvent_Enemy, 7) {
    Val atX = arg(0, self[drawOffset_X]);
    Val atY = arg(1, self[drawOffset_Y]);
    Val xscale = arg(2, self[drawSquish_X]);
    Val yscale = arg(3, self[drawSquish_Y]);
    Val colour = arg(4, kWhite);
    Val sprite = arg(5, self[sprite_index]);
    Val surface = arg(6, kNoone);
    if (Not(self[drawShader])) {
        Call(draw_Enemy, atX, atY, xscale, yscale, colour, sprite);
        return;
    }
    if (Ne(surface, kNoone)) {
        // The undefined arguments make draw_Enemy fall back to the enemy's own scale and sprite.
        // Position is the one thing taken over from the caller here.
        Call(draw_Enemy, atX, atY, undefined, undefined, self[cAll], undefined);
        return;
    }
    // GameMaker surfaces are volatile and can vanish, for instance when the display changes.
    // Without one the enemy is not drawn this time, since targeting a missing surface would be an
    // error.
    if (Not(Call(fn::surface_exists, self[enemySurface]))) return;
    Call(fn::surface_set_target, self[enemySurface]);
    // Clears to full transparency. Otherwise the previous pose would remain in the surface and
    // show through, and the outline would follow both shapes.
    Call(fn::draw_clear_alpha, 0, 0);
    // Inside the surface the enemy stands at a fixed local position. Its place in the room comes
    // in later through surfaceX and surfaceY, so atX and atY play no part on this path.
    Call(draw_Enemy, self[w_025], self[hh], xscale, yscale, colour, sprite);
    // The target must be released before the surface is drawn, or the surface would be drawn onto
    // itself instead of into the room.
    Call(fn::surface_reset_target);
    // Uniforms go to the shader that is active, so this has to come before the values are set. The
    // reset after the draw keeps the outline off whatever is drawn next.
    Call(fn::shader_set, kwl::Frame::AssetRef(REF_SHADER, a::kShaderOutline));
    Call(fn::shader_set_uniform_f, global[g::u_pixelW_Outline], self[pW]);
    Call(fn::shader_set_uniform_f, global[g::u_pixelH_Outline], self[pH]);
    Call(fn::shader_set_uniform_f, global[g::u_Colour_Outline], self[cR], self[cG], self[cB]);
    Call(fn::shader_set_uniform_f, global[g::u_BorderThickness_Outline], self[outlineSize]);
    Call(fn::draw_surface, self[enemySurface], self[surfaceX], self[surfaceY]);
    Call(fn::shader_reset);
}

// function drawEvent_EnemyDeath(x = x, y = y): the dead enemy once for each
// of its wrap copies, as a white silhouette while it flashes.
KWL_ROUTINE(kwl_Script_drawEvent_EnemyDeath, 2) {
    Val atX = arg(0, self[x]);
    Val atY = arg(1, self[y]);
    if (Not(self[sprite_index]) || Not(self[isInView])) return;
    // drawDoubleLength is the last index of drawDouble, not its count. The loop runs one time more
    // than that value and walks down: a length of 2 visits entries 2, 1 and 0.
    Val i = self[drawDoubleLength];
    for (Val times = Call(fn::floor, self[drawDoubleLength] + 1); Gt(times, 0); times -= 1) {
        Val kind = self[drawDouble][i];
        Val copyX = atX;
        Val copyY = atY;
        bool drawn = true;
        // Kind 1 is the enemy at its given position, 2 moves it to the horizontal copy and 3 to
        // the vertical one. Entries of other kinds draw nothing.
        if (Eq(kind, 2)) {
            copyX = self[drawDouble_X];
        } else if (Eq(kind, 3)) {
            copyY = self[drawDouble_Y];
        } else if (Ne(kind, 1)) {
            drawn = false;
        }
        if (drawn) {
            bool flashing = IsTrue(self[drawFlash]) && Not(self[noFlash]);
            // Fog from 0 to 1 replaces the sprite's colours with solid white but keeps its alpha,
            // which gives the silhouette. It must be switched off after the draw, or everything
            // drawn later would be white too.
            if (flashing) Call(fn::gpu_set_fog, true, kWhite, 0, 1);
            Call(draw_Enemy, copyX, copyY);
            if (flashing) Call(fn::gpu_set_fog, false, kWhite, 0, 0);
        }
        // Steps down for skipped entries as well, so the index stays in line with the loop count.
        i -= 1;
    }
}

// function drawEvent_HueTongue(x, y, x2 = drawOffset_X2): the stretched
// tongue from the second position, then the tongue's own sprite over it.
KWL_ROUTINE(kwl_Script_drawEvent_HueTongue, 3) {
    Val atX = arg(0, self[drawOffset_X]);
    Val atY = arg(1, self[drawOffset_Y]);
    Val atX2 = arg(2, self[drawOffset_X2]);
    // The stretch comes from drawSquish_X as the horizontal scale. The sprite drawn after it
    // covers the near end.
    Call(fn::draw_sprite_ext, Spr(a::kSpriteTongue), self[image_index], atX2, atY, self[drawSquish_X], self[image_yscale],
         self[image_angle], self[image_blend], self[image_alpha]);
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], atX, atY, self[image_xscale], self[image_yscale],
         self[image_angle], self[image_blend], self[image_alpha]);
}

// function draw_Raybow(): while the sprite is partly transparent an opaque
// white silhouette shows under it.
KWL_ROUTINE(kwl_Script_draw_Raybow, 1) {
    // Without the opaque layer the room behind would show through the sprite. With it, a fading
    // sprite turns toward white instead of vanishing.
    if (Lt(self[image_alpha], 1)) {
        Call(fn::gpu_set_fog, true, kWhite, 0, 1);
        Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[x], self[drawOffset_Y], self[image_xscale],
             self[image_yscale], 0, kWhite, 1);
        Call(fn::gpu_set_fog, false, kWhite, 0, 0);
    }
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[x], self[drawOffset_Y], self[image_xscale],
         self[image_yscale], 0, kWhite, self[image_alpha]);
}

// ---- the player ----

namespace {

// One draw of the player's draw event: its positions and the values every
// layer shares, read once at entry.
class PlayerDraw : public kwl::Frame {
public:
    void Run();

private:
    // The player's layers share one scale and angle 0, so facing and upside-down poses come purely
    // from the signs of drawSquish_X and drawSquish_Y.
    void Layer(const Val& sprite, const Val& frame, const Val& px, const Val& py, const Val& colour, const Val& alpha) {
        Call(fn::draw_sprite_ext, sprite, frame, px, py, self[drawSquish_X], self[drawSquish_Y], 0, colour, alpha);
    }
    // A layer at the player's own position, tint and alpha.
    void Own(const Val& sprite, const Val& frame) { Layer(sprite, frame, atX, atY, self[image_blend], self[drawAlpha]); }
    // A layer of the second rider: its position, frame and alpha, greyed.
    void Rider(const Val& sprite) {
        // No hue and no saturation leave a plain grey of brightness 225 out of 255. doubleMount is
        // used as the alpha, so at 0 the second rider is invisible although the call is still
        // made.
        Layer(sprite, self[drawIndex], atX2, atY2, Call(fn::make_colour_hsv, 0, 0, 225), self[doubleMount]);
    }
    // value is the brightness of the tint. An undefined position means that none was passed. The
    // first call fills it from the player and the second reuses it, so back and front bubble stay
    // at the same place.
    void Bubble(double value, const Val& alpha) {
        if (IsUndefined(atBubbleX)) atBubbleX = self[bubbleX];
        if (IsUndefined(atBubbleY)) atBubbleY = self[bubbleY];
        Call(fn::draw_sprite_ext, self[bubbleSprite], self[coinFrame], atBubbleX, atBubbleY, 1, 1, 0,
             Call(fn::make_colour_hsv, 0, 0, value), alpha);
    }
    void MountVorido();
    void MountLayered(const Val& mount);
    void OnFoot();

    Val atX, atY, atX2, atY2, atBubbleX, atBubbleY;
};

void PlayerDraw::Run() {
    atX = arg(0, self[drawOffset_X]);
    atY = arg(1, self[drawOffset_Y]);
    // Without a partner the partner's layers default to the player's own
    // position.
    bool partnered = IsTrue(Call(fn::instance_exists, self[otherPlayer]));
    atX2 = arg(2, partnered ? Val(Of(self[otherPlayer])[drawOffset_X]) : Val(self[drawOffset_X]));
    atY2 = arg(3, partnered ? Val(Of(self[otherPlayer])[drawOffset_Y]) : Val(self[drawOffset_Y]));
    // The bubble's position is read where a bubble is drawn: a player that
    // never rode a transformed mount has none.
    atBubbleX = arg(4);
    atBubbleY = arg(5);
    Val mount = self[state_MOUNT_ID];
    if (Eq(mount, Obj(a::oVorido))) {
        MountVorido();
    } else if (Eq(mount, Obj(a::kZiv)) || Eq(mount, Obj(a::kRivaza)) || Eq(mount, Obj(a::kRirar)) ||
               Eq(mount, Obj(a::kZader))) {
        MountLayered(mount);
    } else {
        OnFoot();
    }
}

void PlayerDraw::MountVorido() {
    if (IsTrue(self[mountTransformation])) {
        // The darker bubble goes under the mount and the bright one over it. Their alphas come
        // from the pre-draw, which lets the bubble appear to pass behind and in front.
        Bubble(175, self[backBubble]);
        Own(self[mountLayer][3][0], self[image_index]);
        Bubble(255, self[frontBubble]);
    } else {
        Own(self[mountLayer][3][0], self[image_index]);
        Own(self[mountLayer][4][0], self[image_index]);
        // This mount's second rider takes the player's tint rather than the grey that the layered
        // mounts use.
        Layer(self[mountLayer][2][1], self[drawIndex], atX2, atY2, self[image_blend], self[doubleMount]);
    }
    if (IsTrue(self[substate_STICKY_FLOOR])) Own(self[drawStickySprite], self[drawStickyFrame]);
}

// Draws the mount from back to front. mountLayer is indexed by depth first, and second by 0 for
// the player's part or 1 for the second rider's.
void PlayerDraw::MountLayered(const Val& mount) {
    Val ox = 0;
    Val oy = 0;
    if (Eq(mount, Obj(a::kZiv))) {
        ox = 2;
        oy = 1;
    } else if (Eq(mount, Obj(a::kRivaza))) {
        ox = 4;
    } else if (Eq(mount, Obj(a::kRirar))) {
        ox = 8;
    } else {
        // The pre-draw reads drawSticky at its next run to tell whether the player has just left a
        // sticky surface. Clearing it here means this mount leaves no splat effect behind.
        self[drawSticky] = false;
    }
    // The offsets are written for facing right and standing upright, and the direction signs
    // mirror them. For kZiv facing left, ox goes from 2 to -2.
    ox *= self[object_Direction];
    oy *= self[direction_V];
    if (IsTrue(self[mountTransformation])) {
        Bubble(175, self[backBubble]);
        Own(self[mountLayer][1][0], self[image_index]);
        // Entry 0 is the on/off flag and the rest are sprites. While transformed, the first two
        // are enough, as there is no second rider in this branch.
        if (IsTrue(self[drawCanvas][0])) {
            Own(self[drawCanvas][1], self[canvasFrame]);
            Own(self[drawCanvas][2], self[canvasFrame]);
        }
        Own(self[mountLayer][3][0], self[image_index]);
        Bubble(255, self[frontBubble]);
    } else {
        // At each depth that has both, the second rider is drawn first, so the player's part
        // covers it. The canvas goes between depths 2 and 3, and changing the order would put
        // limbs on the wrong side of the mount.
        Rider(self[mountLayer][0][1]);
        Own(self[mountLayer][0][0], self[image_index]);
        Own(self[mountLayer][1][0], self[image_index]);
        Rider(self[mountLayer][2][1]);
        Own(self[mountLayer][2][0], self[image_index]);
        if (IsTrue(self[drawCanvas][0])) {
            for (int layer = 1; layer <= 4; ++layer) Own(self[drawCanvas][layer], self[canvasFrame]);
        }
        Own(self[mountLayer][3][0], self[image_index]);
        Rider(self[mountLayer][4][1]);
        Own(self[mountLayer][4][0], self[image_index]);
    }
    // drawRirar is a countdown that the pre-draw lowers by one per run, so this layer shows until
    // it reaches 0.
    if (IsTrue(self[drawRirar])) Own(self[spriteArray][3][1][self[object_Sprite]], self[image_index]);
    if (IsTrue(self[drawEcho][0])) {
        Layer(self[drawEcho][1], self[drawEcho][2], atX, atY, self[image_blend], self[drawEcho][5]);
    }
    if (IsTrue(self[substate_STICKY_FLOOR])) {
        Layer(self[drawStickySprite], self[drawStickyFrame], atX + ox, atY + oy, self[image_blend], self[drawAlpha]);
        // The mount covers more ground, so it gets a second splat 10 pixels behind, three frames
        // ahead so that the two do not move in unison. For kZiv facing right at x 100 they are
        // drawn at 102 and 90.
        Layer(self[drawStickySprite], self[drawStickyFrame] + 3, atX - 10 * self[object_Direction], atY + oy,
              self[image_blend], self[drawAlpha]);
    }
}

// The body always comes first. Of the layers over it just one branch runs, and flashes and pip
// take precedence over the partner and the smear.
void PlayerDraw::OnFoot() {
    Own(self[sprite_index], self[image_index]);
    bool pip = IsTrue(self[drawPip]);
    bool flashes = IsTrue(self[drawFlashes]);
    if (pip && flashes) {
        // Fog paints both layers in drawColour, so drawAlpha2 acts as the strength of the flash
        // over the normal body.
        Call(fn::gpu_set_fog, true, self[drawColour], 0, 1);
        Layer(self[sprite_index], self[image_index], atX, atY, self[image_blend], self[drawAlpha2]);
        Layer(self[spriteArray][0][1][self[object_Sprite]], self[image_index], atX, atY, self[image_blend],
              self[drawAlpha2]);
        Call(fn::gpu_set_fog, false, kWhite, 0, 0);
    } else if (pip) {
        Own(self[spriteArray][0][1][self[object_Sprite]], self[image_index]);
    } else if (flashes) {
        Call(fn::gpu_set_fog, true, self[drawColour], 0, 1);
        Layer(self[sprite_index], self[image_index], atX, atY, self[image_blend], self[drawAlpha2]);
        Call(fn::gpu_set_fog, false, kWhite, 0, 0);
    } else if (IsTrue(self[drawOtherPlayer])) {
        // The carried partner keeps its own frame, scale and tint but fades with the player's
        // alpha. drawOtherPlayer is set by the pre-draw after it has checked that the partner
        // exists.
        Val partner = self[otherPlayer];
        Call(fn::draw_sprite_ext, self[drawOtherSprite], Of(partner)[image_index], atX2, atY2, Of(partner)[drawSquish_X],
             Of(partner)[drawSquish_Y], 0, Of(partner)[image_blend], self[drawAlpha]);
    } else if (IsTrue(self[drawSmear])) {
        Own(self[drawSmearSprite], self[image_index]);
    }
    if (!IsTrue(self[drawSticky])) return;
    Val splatX = atX;
    Val splatY = atY;
    if (Eq(self[drawStickySprite], Spr(a::kSpriteStickyDraw))) splatX -= 2 * self[object_Direction];
    if (Eq(self[drawStickySprite], Spr(a::kSpriteStickyFloorMoving)) ||
        Eq(self[drawStickySprite], Spr(a::kSpriteStickyFloorStill))) {
        // The bracket gives 0, 1 or 2: a vertical scale of 0.8 gives 0, exactly 1 gives 1, and 1.2
        // gives 2. The splat is moved by that many pixels against direction_V to follow the
        // stretched body.
        splatY -= (Sign(self[drawSquish_Y] - 1) + 1) * self[direction_V];
    }
    // In GML -1 counts as false, so an upside-down player takes the second branch and gets two
    // more pixels. drawPip is used as a number and adds 2 when set.
    if (IsTrue(self[direction_V])) {
        splatY += 2 * self[drawPip];
    } else {
        splatY += 2 * self[drawPip] + 2;
    }
    Layer(self[drawStickySprite], self[drawStickyFrame], splatX, splatY, self[image_blend], self[drawAlpha]);
}

}  // namespace

// function drawEvent_Player(x = drawOffset_X, y = drawOffset_Y, x2, y2 = the
// partner's draw position, bubbleX, bubbleY): one copy of the player, from
// the values its pre-draw prepared this frame.
KWL_ROUTINE_FRAME(kwl_Script_drawEvent_Player, PlayerDraw, 6);

// ---- the player's pre-draw ----

namespace {

// The poses whose carried partner shows its carried pose (the next one).
constexpr int kCarriedPoses[] = {25, 37, 44, 52, 66, 73};
// The base states the pre-draw tells apart: carrying the partner, wall
// sticking, and the one that never shows a splat.
constexpr int kStateCarry = 26;
constexpr int kStateWallStick = 33;
constexpr int kStateNoSplat = 18;
// The character swap modifier.
constexpr int kModifierSwap = 87;
// The erase pulse: it runs between these values in steps of kPulseStep,
// blending white toward kPulseColour.
constexpr double kPulseLow = 0.4;
// From 0.4 to 0.9 in steps of 0.05 is about ten steps each way.
constexpr double kPulseHigh = 0.9;
constexpr double kPulseStep = 0.05;
constexpr double kPulseColour = 1453738;
// The cannon minigame's flash colour.
constexpr double kCannonFlash = 7763681;

class PlayerPreDraw : public kwl::Frame {
public:
    void Run();

private:
    // True for two frames, false for the next two; always true with flashes off.
    bool FlashValue() {
        // The counter stands still during a pause, so a flash freezes in its current state. Frames
        // 0 and 1 halve and floor to 0, which is even; frames 2 and 3 give 1, which is odd.
        if (Not(global[g::option_Gameplay_Flashes])) return true;
        return IsTrue(Call(isEven, Call(fn::floor, global[g::frameCount_WithoutPauses] * 0.5)));
    }
    void Silhouette();
    void MinigameFlashes();
    void OnFoot();
    void Riding();
    void StickyFloor();
    void StickySplat(const Val& previous);
    void WrapCopies();

    Val partner, riding;
    bool partnered = false;
};

// Order matters here: the scales and the draw position come before the mount and wrap steps that
// build on them, and the wrap copies come last because they also copy the mount position set by
// Riding.
void PlayerPreDraw::Run() {
    // Kept as 0 or 1 rather than a flag, because StickyFloor multiplies by it. A mount of -4 means
    // none.
    riding = Ne(self[state_MOUNT_ID], -4) ? 1 : 0;
    // A riding companion is hidden because the player's own draw event shows it as the second
    // rider. A mountLayer of -1 means the layers are not filled yet, and indexing them would fail.
    bool hidden = IsTrue(self[checkpointLockout]) || Eq(self[sprite_index], Spr(a::kSpriteEmpty)) ||
                  (IsTrue(self[isCompanion]) && IsTrue(riding)) || IsTrue(global[g::option_Debug_NoPlayer]) ||
                  (IsTrue(riding) && Eq(self[mountLayer], -1));
    self[draw] = hidden ? 0 : 1;
    // While invincibility runs, visible is left alone so that this step does not overwrite it. A
    // checkpoint lockout overrides that and hides the player regardless.
    if (!(IsTrue(self[invincibility]) && Not(self[checkpointLockout]))) self[visible] = self[draw];
    // A hidden player keeps the values of its last run. On a room's first frame they are worked
    // out anyway, so that they are filled for the new room.
    if (Not(self[draw]) && Not(global[g::room_JustStarted])) return;
    if (Not(self[isPlayer]) && Not(self[isCompanion])) self[visible] = false;
    Silhouette();
    // A player alone has no partner to read: the partner's values are those
    // of a plain partner at the player's own place.
    partner = self[otherPlayer];
    partnered = IsTrue(Call(fn::instance_exists, partner));
    self[drawCharacter] = self[player];
    self[drawOtherCharacter] = partnered ? Val(Of(partner)[isTurtle]) : Val(0);
    self[drawOtherAlpha] = (partnered ? Val(Of(partner)[image_alpha]) : Val(0)) * self[chaos_VISIBILITY];
    self[drawOtherIndex] = partnered ? Val(Of(partner)[image_index]) : Val(0);
    self[coinFrame] = Call(fn::floor, global[g::frame_Coin] * 0.5);
    if (Eq(global[g::mode_Minigame], 0) || Eq(global[g::mode_Minigame], 5)) {
        self[drawCharacter] = self[isTurtle];
    } else if (Not(self[isPlayer])) {
        // In the other minigames, instances that are not players stop here, so their alphas,
        // scales and positions are not updated by this routine.
        return;
    }
    self[drawAlpha] = self[image_alpha] * self[chaos_VISIBILITY];
    self[doubleMount] *= self[chaos_VISIBILITY];
    // Starts from 0 each run, so a flash that has ended leaves no strength behind. The minigame
    // step below raises it again when needed.
    self[drawAlpha2] = 0;
    self[drawColour] = kWhite;
    if (IsTrue(Call(modifier_Check, kModifierSwap))) {
        // Exchanges the two characters: 0 becomes 1 and 1 becomes 0.
        self[drawCharacter] = Abs(1 - self[drawCharacter]);
        self[drawOtherCharacter] = Abs(1 - self[drawOtherCharacter]) * self[drawOtherCharacter];
    }
    // Facing and gravity direction are folded into the scale as signs, which is why the layers
    // need no separate flip. The last argument differs by axis: 1 for horizontal, 0 for vertical.
    self[drawSquish_X] = Call(chaosMode_ScalePlayer,
                              self[squish_XScale] * self[object_Direction] * global[g::modifier_Chaos_SIZE_PLAYER_X], 1);
    self[drawSquish_Y] = Call(chaosMode_ScalePlayer,
                              self[squish_YScale] * self[direction_V] * global[g::modifier_Chaos_SIZE_PLAYER_Y], 0);
    Val titleCutscene = kwl::Frame::AssetRef(REF_OBJECT, a::oCutscene_Title);
    // The existence check must stand before the read of erase, since the cutscene object need not
    // be in the room.
    if ((Eq(global[g::stageType], 0) || Eq(global[g::stageType], 1)) && IsTrue(Call(fn::instance_exists, titleCutscene)) &&
        IsTrue(Of(titleCutscene)[erase])) {
        // The direction is settled before the step: at 0.9 it turns to -1 and the pulse goes to
        // 0.85. During a pause the pulse stands still, but the tint is still applied.
        if (Le(self[colourPulse], kPulseLow)) self[colourPulseDirection] = 1;
        if (Ge(self[colourPulse], kPulseHigh)) self[colourPulseDirection] = -1;
        if (Not(global[g::pause_All])) self[colourPulse] += kPulseStep * self[colourPulseDirection];
        self[image_blend] = Call(fn::merge_color, kWhite, kPulseColour, self[colourPulse]);
    }
    Call(set_Rounding);
    self[drawOffset_X] = self[roundX] + self[chaos_JIGGLING_X];
    // The slope offset is floored to keep whole pixels, so -0.5 moves the player a full pixel up.
    self[drawOffset_Y] = self[roundY] + Call(fn::floor, self[drawSlopeOffset_Y]) + self[chaos_JIGGLING_Y];
    self[drawPip] = Eq(global[g::mode_Minigame], 2);
    MinigameFlashes();
    if (IsTrue(riding)) {
        Riding();
    } else {
        OnFoot();
    }
    StickyFloor();
    WrapCopies();
}

void PlayerPreDraw::Silhouette() {
    if (IsTrue(self[isDead]) || Lt(global[g::water_Alpha], 1)) return;
    // The value 2 marks that the water is opaque. It is set whether or not the player touches
    // water, and it overrides the 1 set earlier in Run.
    self[draw] = 2;
    Val player = self[id];
    // Each With changes what self means: here it is the water, and inside the inner loop it is the
    // player again. The water's id is therefore saved first, as the collision target.
    for (auto water : With(kwl::Frame::AssetRef(REF_OBJECT, a::oWater))) {
        if (Ne(self[waterType], 0)) continue;
        Val body = self[id];
        for (auto inst : With(player)) {
            // Tests 10 pixels from the feet toward the head, so shallow contact does not count.
            // The scale still holds the previous run's value, because Run computes the new one
            // after this step.
            if (Not(Call(fn::place_meeting, self[x], self[y] - 10 * self[drawSquish_Y], body))) continue;
            // Rises by 0.2 for each overlapping body of water, so from 0 one body needs five runs
            // to reach 1. Nothing in this routine lowers it.
            if (Lt(self[silhouetteAlpha], 1)) self[silhouetteAlpha] += 0.2;
        }
    }
}

void PlayerPreDraw::MinigameFlashes() {
    Val mode = global[g::mode_Minigame];
    if (Eq(mode, 1)) {
        if (Gt(self[substate_COYOTETIME], 15)) {
            // The strength grows with the time past 15: at 20 it is about 0.13 and at 30 it is
            // 0.4.
            self[drawAlpha2] = (self[substate_COYOTETIME] - 15) / Val(15) * 0.4;
            self[drawFlashes] = FlashValue();
        }
    } else if (Eq(mode, 2)) {
        if (IsTrue(self[substate_CANNON_POUNDLOCK])) {
            self[drawFlashes] = FlashValue();
            // At both ends of the lock the flash is steady, white and stronger. In between it
            // blinks at 0.4 in the cannon colour.
            if (Le(self[substate_CANNON_POUNDLOCK], 5) || Ge(self[substate_CANNON_POUNDLOCK], 270)) {
                self[drawAlpha2] = 0.6;
                self[drawFlashes] = true;
            } else {
                self[drawAlpha2] = 0.4;
                self[drawColour] = kCannonFlash;
            }
        } else {
            self[drawFlashes] = false;
        }
    }
}

void PlayerPreDraw::OnFoot() {
    if (Eq(self[baseState], kStateCarry) && IsTrue(self[drawCharacter]) && Eq(self[drawOtherCharacter], 0) &&
        Not(self[isTurning]) && partnered && IsTrue(Of(partner)[isCompanion])) {
        Val pose = Of(partner)[object_Sprite];
        bool carried = false;
        // Pose 25 becomes 26, for example. A partner in a pose outside the list is shown in pose
        // 0.
        for (int p : kCarriedPoses) carried = carried || Eq(pose, p);
        pose = carried ? Val(pose + 1) : Val(0);
        self[drawOtherSprite] = self[spriteArray][0][self[drawOtherCharacter]][pose];
        self[drawOtherPlayer] = true;
        // Leaves drawSmear as it was, which does no harm to the picture because the draw event
        // tests the partner before the smear.
        return;
    }
    self[drawOtherPlayer] = false;
    // A charge of 9999, or an animation running faster than its normal scale, turns the smear on.
    self[drawSmear] = Eq(self[hold_Attack_Charge], 9999) || Gt(self[image_speed], Call(imageSpeed_Scale));
    if (Not(self[drawSmear])) return;
    Val pose = 0;
    Val smearing = self[isSmearing];
    if (Eq(smearing, 1)) {
        pose = 2;
        // Waits for the last frame: with 6 frames that is index 5 or above. Here the animation
        // then restarts at 0, while the second kind of smear leaves the frame alone.
        if (Ge(self[image_index], self[image_number] - 1)) {
            Call(player_AddSmear);
            self[image_index] = 0;
        }
    } else if (Eq(smearing, 2)) {
        pose = 3;
        if (Ge(self[image_index], self[image_number] - 1)) Call(player_AddSmear, 1);
    } else {
        Call(player_AddSmear, 1);
    }
    self[drawSmearSprite] = self[spriteArray][0][self[drawCharacter]][pose];
}

void PlayerPreDraw::Riding() {
    if (IsTrue(self[mountTransformation]) && Eq(global[g::player_HP], 2)) {
        // The sine swings 10 pixels either way around 25, so the bubble moves between 15 and 35
        // pixels to the right of the player's draw position.
        self[bubbleX] = self[drawOffset_X] + Call(fn::sin, global[g::frameCount_WithoutPauses] * 0.1) * 10 + 25;
        self[bubbleY] = self[drawOffset_Y] + self[bubbleYOffset];
        self[backBubble] = 1;
        if (Not(global[g::pause_All])) {
            // The front bubble fades in while the bubble moves right or stands still, and out
            // while it moves left. Steps of 0.25 make a full fade last four runs. The old position
            // must be replaced after this comparison, not before.
            Val step = Le(self[lastBubbleX], self[bubbleX]) ? 0.25 : -0.25;
            self[frontBubble] = Clamp(self[frontBubble] + step, 0, 1);
        }
        self[lastBubbleX] = self[bubbleX];
    } else {
        self[frontBubble] = 0;
        self[backBubble] = 0;
    }
    // The offset table is indexed by the partner's character and the player's current pose, with
    // the directions mirroring it.
    self[drawMountX] = self[drawOffset_X] +
                       self[posOffsetArray][self[drawOtherCharacter]][self[object_Sprite]][0] * self[object_Direction];
    self[drawMountY] =
        self[drawOffset_Y] + self[posOffsetArray][self[drawOtherCharacter]][self[object_Sprite]][1] * self[direction_V];
    Val mount = self[state_MOUNT_ID];
    Val canvas = Eq(mount, Obj(a::kZiv)) && Eq(self[substate_GROUNDPOUND_LANDING], 2);
    self[drawCanvas][0] = canvas;
    // Counts down to 0 and stops there. It stands before the early return below so that it runs
    // for every mount.
    self[drawRirar] = Clamp(self[drawRirar] - 1, 0, 9999);
    if (Eq(mount, Obj(a::kZader))) {
        self[drawIndex] = self[image_index];
        return;
    }
    if (Eq(mount, Obj(a::kZiv))) {
        if (IsTrue(canvas)) {
            // A canvasFrame of -1 means that none has been picked for this landing. A roll of 2
            // picks from 0 to 2, while a 6 opens the full canvasRange, so low frames are common
            // and high ones rare. The pick then holds until the landing ends and it is set back to
            // -1.
            if (Eq(self[canvasFrame], -1)) {
                Val roll = IRandomRange(0, 6);
                self[canvasFrame] = Eq(roll, 6) ? Val(IRandomRange(0, self[canvasRange]))
                                                : Val(IRandomRange(0, roll));
            }
            self[drawCanvas][1] = Spr(a::kCanvasSprite);
            self[drawCanvas][2] = Spr(a::kSpriteCanvasB);
            bool both = IsTrue(global[g::gameplay_Player_BothAlive]);
            if (IsTrue(self[mountTransformation])) {
                self[drawCanvas][3] = Spr(a::kSpriteEmpty);
                self[drawCanvas][4] = Spr(a::kSpriteEmpty);
            } else if (IsTrue(self[isDuck])) {
                self[drawCanvas][3] = Spr(a::kSpriteCanvasC);
                self[drawCanvas][4] = Spr(both ? a::kSpriteCanvasD : a::kSpriteEmpty);
            } else {
                self[drawCanvas][3] = Spr(a::kSpriteCanvasD);
                self[drawCanvas][4] = Spr(both ? a::kSpriteCanvasC : a::kSpriteEmpty);
            }
        } else {
            self[canvasFrame] = -1;
        }
    }
    // The second rider runs half a frame ahead, capped at the last frame: with 4 frames, 2.2 gives
    // 2.7 and 3.7 gives 3.
    self[drawIndex] = Min(self[image_index] + 0.5, self[image_number] - 1);
}

void PlayerPreDraw::StickyFloor() {
    // The old flag and sprite must be read before they are overwritten below, as they are what
    // tells that the player has just left a sticky surface and which kind it was.
    bool wasSticky = IsTrue(self[drawSticky]) && Not(self[animation_TagTeam]);
    Val previous = self[drawStickySprite];
    Val d = self[object_Direction];
    Val m = riding;
    Val sticky = Obj(a::oSticky_H);
    // Both ends of the player must touch, so standing half over an edge does not count. The probes
    // sit 7 pixels to either side on foot and 20 when riding, one pixel toward the gravity side.
    bool onFloor = Ne(Sign(self[substate_STICKY_FLOOR]), 0) && Not(self[animation_TagTeam]) &&
                   IsTrue(Call(fn::place_meeting, self[x] + 7 * d + 13 * d * m, self[y] + self[direction_V], sticky)) &&
                   IsTrue(Call(fn::place_meeting, self[x] - 7 * d - 13 * d * m, self[y] + self[direction_V], sticky));
    self[drawSticky] = Ne(self[baseState], kStateNoSplat) && (Eq(self[baseState], kStateWallStick) || onFloor);
    self[drawStickySprite] = Spr(a::kSpriteEmpty);
    if (IsTrue(self[drawSticky])) {
        if (IsTrue(self[substate_STICKY_FLOOR])) {
            self[drawStickySprite] =
                Spr(Gt(Abs(self[speed_H]), 0.5) ? a::kSpriteStickyFloorMoving : a::kSpriteStickyFloorStill);
        } else if (Ge(self[speed_V], 0)) {
            if (Not(self[isCompanion]) || (partnered && IsTrue(Of(partner)[substate_THROW_PLAYER]))) {
                self[drawStickySprite] = Spr(a::kSpriteStickyDraw);
            }
        }
        if (Not(global[g::pause_All])) {
            // The still splat plays up to frame 3 and holds there, while the others loop back to 0
            // once past 4.
            if (Eq(self[drawStickySprite], Spr(a::kSpriteStickyFloorStill))) {
                self[drawStickyFrame] = Clamp(self[drawStickyFrame] + global[g::FPS][10], 0, 3);
            } else {
                self[drawStickyFrame] += global[g::FPS][10];
                if (Gt(self[drawStickyFrame], 4)) self[drawStickyFrame] = 0;
            }
        }
        // Comes after the advance on purpose, so that a newly chosen sprite starts at frame 0
        // rather than one step in.
        if (Ne(self[drawStickySprite], previous)) self[drawStickyFrame] = 0;
        return;
    }
    if (IsTrue(self[isDead]) && Not(self[direction_V])) return;
    if (wasSticky) StickySplat(previous);
    // Off the sticky surface the splat's animation starts over.
    self[drawStickyFrame] = 0;
}

// Leaves an effect that suits the surface just left, told by the sprite shown before. An empty
// previous sprite leaves none.
void PlayerPreDraw::StickySplat(const Val& previous) {
    Val effectObject = Obj(a::oEffect);
    Val ground = Obj(a::pCollision);
    if (Eq(previous, Spr(a::kSpriteStickyDraw))) {
        if (IsTrue(Call(fn::place_meeting, self[x] - self[speed_H] * self[object_Direction], self[y], ground))) {
            Val e = Call(effect, effectObject, Spr(a::kSpriteStickyWallEffect), self[drawOffset_X] - self[object_Direction],
                         self[drawOffset_Y], self[depth] + 10);
            // Inside With, self is the new effect and other is the player, so the effect takes
            // over the player's facing.
            for (auto made : With(e)) Call(set_Direction, other[object_Direction], other[object_Direction]);
        }
        return;
    }
    if (!Eq(previous, Spr(a::kSpriteStickyFloorMoving)) && !Eq(previous, Spr(a::kSpriteStickyFloorStill))) return;
    if (Not(riding)) {
        Val e = Call(effect, effectObject, Spr(a::kSpriteStickyFloorEffect), self[drawOffset_X], self[drawOffset_Y],
                     self[depth] + 10);
        for (auto made : With(e)) {
            if (IsTrue(other[isCeilingDrop])) {
                self[image_yscale] = -1;
                // Flips the effect and lifts it to the ceiling. For an object_Height of 8 the lift
                // is 18 pixels standing and 8 when ducking.
                self[y] -= other[object_Height] * 2.5 - (10 * other[isDuck] + 2);
            }
        }
        return;
    }
    Val sy = self[drawOffset_Y] - 4 - self[speed_V] * 2;
    // A mount leaves two splats, 3 pixels ahead and 10 behind. Each removes itself if there is no
    // ground two pixels below it, so none hangs over an edge.
    for (int side : {3, -10}) {
        Val e = Call(effect, effectObject, Spr(a::kSpriteStickyFloorEffect), self[drawOffset_X] + side * self[object_Direction],
                     sy, self[depth] + 10);
        for (auto made : With(e)) {
            if (Not(Call(fn::place_meeting, self[x], self[y] + 2, ground))) Call(fn::instance_destroy);
        }
    }
}

void PlayerPreDraw::WrapCopies() {
    // Overwriting the array with a number drops the last run's entries. Otherwise an old copy
    // would still count toward the length below.
    self[drawDouble] = -1;
    self[drawDouble][0] = 1;
    Val next = 1;
    if (!(IsTrue(global[g::cutscene_Cinematic]) && Not(global[g::isBonus]))) {
        Val wrapH = other[g_Room_WrapH];
        Val wrapV = other[g_Room_WrapV];
        if (IsTrue(wrapH) || IsTrue(wrapV)) {
            // Points to the far side of the room: in a room 400 wide a player at x 30 gives 1, so
            // the copy stands one room width to the right. Exactly at the middle the sign is 0 and
            // no copy is made.
            Val dx = -Sign(self[x] - self[room_width] * 0.5);
            Val dy = -Sign(self[y] - self[room_height] * 0.5);
            // The copies start from the unshifted positions. The horizontal entry then uses just
            // the shifted x values and the vertical one the shifted y values, so there is no
            // diagonal copy.
            self[drawDouble_X] = self[drawOffset_X];
            self[drawDouble_Y] = self[drawOffset_Y];
            self[drawDouble_X2] = partnered ? Val(Of(partner)[drawOffset_X]) : Val(self[drawOffset_X]);
            self[drawDouble_Y2] = partnered ? Val(Of(partner)[drawOffset_Y]) : Val(self[drawOffset_Y]);
            self[drawDoubleMountX] = self[drawMountX];
            self[drawDoubleMountY] = self[drawMountY];
            if (IsTrue(wrapH) && Ne(dx, 0)) {
                self[drawDouble][next] = 2;
                // Keeps the entries without gaps: the vertical copy lands in slot 1 alone, or in
                // slot 2 after a horizontal one.
                next += 1;
                self[drawDouble_X] += dx * self[room_width];
                self[drawDouble_X2] += dx * self[room_width];
                self[drawDoubleMountX] += dx * self[room_width];
            }
            if (IsTrue(wrapV) && Ne(dy, 0)) {
                self[drawDouble][next] = 3;
                next += 1;
                self[drawDouble_Y] += dy * self[room_height];
                self[drawDouble_Y2] += dy * self[room_height];
                self[drawDoubleMountY] += dy * self[room_height];
            }
        }
    }
    // Stores the last index rather than the count: 0 for the player alone, 2 with both copies.
    self[drawDoubleLength] = Call(fn::array_length, self[drawDouble]) - 1;
}

}  // namespace

// function preDraw_Player(): everything the player's draw event reads this
// frame: whether and how it shows, its character, alphas, tint, flashes and
// scales, its whole-pixel position, the partner, smear, bubble, mount and
// canvas layers, the sticky splats and the copies at the wrapped room edge.
KWL_ROUTINE_FRAME(kwl_Script_preDraw_Player, PlayerPreDraw, 0);
