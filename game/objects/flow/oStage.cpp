// The stage manager, oStage: one instance in every stage room. Its create
// event builds the room's shared record; its begin step is the room's clock;
// its step keeps countdowns and shared animation frames; its end step keeps
// the room's work bounded around the view (in-view marking, activation waves,
// spawning and despawning); its alarms run the death and restart sequence;
// its room-end event tidies up for the next room.
#include <initializer_list>
#include <vector>

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

using game::assets::kSpriteStarCoin;
using game::assets::kSpriteCoinSlot1;
using game::assets::kSpriteCoinSlot2;
using game::assets::kSpriteCoinSlot4;
using game::assets::kSpriteCoinSlot5;
using game::assets::kSpriteCoinSlot6;
using game::assets::kSpriteHudCollectible;
using game::assets::kSpriteCoinSlot8;
using game::assets::kSpriteCoinSlot9;
using game::assets::kSpriteCoinSlot10;
using game::assets::kRoomEndFamily;
using game::assets::kBridgeUnit;
using game::assets::pLeaves;
using game::assets::kRevivedOnMenuB;
using game::assets::kRevivedOnMenuC;
using game::assets::kClimbable;
using game::assets::kRevivedOnMenuA;
using game::assets::oTorrent;
using game::assets::kSilentHealer;
using game::assets::oBucket;
using game::assets::oGoal_Pole;
using game::assets::oGoal_Spring;
using game::assets::pScenery_CloudPlatform;
using game::assets::kHazard;
using game::assets::kStatues;
using game::assets::pCrate;
using game::assets::pBreakableWall;
using game::assets::kInViewFamily;
using game::assets::kInteraction;
using game::assets::pEnemyDeath;
using game::assets::kSoulLinkLock;
using game::assets::kInViewMarker;
using game::assets::pParallax;
using game::assets::kBackgroundFamily;
using game::assets::kSceneryFamily;
using game::assets::kAlphaFamily;
using game::assets::pPlatform_AttackPillar;
using game::assets::kObjectLayerFamily;
using game::assets::oTextEffect;
using game::assets::oPlayer_Damage;
using game::assets::oHueTongue;
using game::assets::kSpeedFamily;

using game::assets::kBonusWarp;
using game::assets::kEnemy;
using game::assets::kHardShellB;
using game::assets::kHardShellC;
using game::assets::oStage_InView;
using game::assets::kMovingPlatforms;
using game::assets::kObjectFamily;
using game::assets::oOverworldPath_Marker;
using game::assets::kPlayerOne;
using game::assets::kReturnPoint;
using game::assets::kReturnsToOrigin;
using game::assets::kSawTarget0;
using game::assets::kSawTarget3;
using game::assets::kSoundSaws;
using game::assets::kSpriteCorkString;
using game::assets::kSpriteHudCoin;
using game::assets::kSpriteMinigameBell;
using game::assets::kSpriteMinigameTimer;
using game::assets::kSpriteOverworldMarker;
using game::assets::kSpriteProgressH;
using game::assets::kSpriteProgressV;
using game::assets::kSpriteSoulLinkHeartFull;
using game::assets::kSpriteTransition;
using game::assets::kSpriteTrapdoorOpen;
using game::assets::kSpriteWaterRipple;
using game::assets::kSpriteWaterfallA;
using game::assets::kSpriteWaterfallB;
using game::assets::kSpriteWindFirst;
using game::assets::kTargetedObject;
using game::assets::kWaterBodies;
using game::assets::oCoin;
using game::assets::oCutscene_Boss6;
using game::assets::oEffect;
using game::assets::oGUI_ScreenTransition;
using game::assets::oMenu;
using game::assets::oMovement_SpawnLink;
using game::assets::pActor;
using game::assets::pCollectible;
using game::assets::pCollision;
using game::assets::pPlayer;
using game::assets::sStage_MaskInView;
using game::assets::sStage_MaskSpawn;

namespace {

// The objects whose instances the end step collects into its depth-sorted
// lists, marks in view, and revives or keeps around the view.
const int32_t kObjectLayer[] = {pActor, pCollectible, kAlphaFamily, kObjectFamily, pPlatform_AttackPillar,
                                kObjectLayerFamily, oEffect, oTextEffect, oPlayer_Damage, oHueTongue, kSpeedFamily};
// Together with kForegrounds this feeds DepthList on wave 4. kSceneryFamily stands in both tables,
// so a scenery instance under the manager lands in both lists. Both calls pass the table length as
// a literal 2, so a table that gains or loses a row needs its call changed as well.
const int32_t kBackgrounds[] = {kBackgroundFamily, kSceneryFamily};
const int32_t kForegrounds[] = {pParallax, kSceneryFamily};
// InViewMarking first clears isInView on these families, then marks again what its queries find.
// kMovingPlatforms and kEnemy are cleared here but are absent from kInViewSet, because each has a
// query of its own there with a different rule for visible.
const int32_t kInViewReset[] = {pScenery_CloudPlatform, kHazard, kStatues, kTargetedObject, pCrate, pBreakableWall,
                                kInViewFamily, kMovingPlatforms, kEnemy, oMovement_SpawnLink, kInteraction,
                                kWaterBodies, pEnemyDeath, pCollectible, pParallax, kSoulLinkLock, kInViewMarker,
                                kBonusWarp};
// Marked by the first query of InViewMarking. Some rows, such as oTorrent, oBucket and oEffect,
// are not named in kInViewReset, so listing an object here does not by itself get its mark taken
// back when it leaves the region.
const int32_t kInViewSet[] = {pBreakableWall, pCrate, kHazard, kStatues, kTargetedObject, kInteraction, kInViewFamily,
                              pScenery_CloudPlatform, kWaterBodies, oTorrent, oMovement_SpawnLink, pEnemyDeath,
                              pCollectible, pParallax, kSoulLinkLock, kSilentHealer, kInViewMarker, kBonusWarp, oBucket,
                              oEffect, oGoal_Pole, oGoal_Spring};
// DeactivationPass activates these wherever they are in the room, but only while a menu instance
// exists. It does so before its region calls, which can deactivate the far ones again.
const int32_t kRevivedOnMenu[] = {kRevivedOnMenuB, kRevivedOnMenuC, kClimbable, kInteraction, oMovement_SpawnLink,
                                  kRevivedOnMenuA};
// A falling star's trail pieces.
constexpr int kStarTrailPieces = 4;
const int32_t kKeptWithMargin[] = {pCrate, oBucket, kTargetedObject, kStatues, pPlayer, kEnemy};
// SpawnLoop looks for these with the sStage_MaskInView shape and for the next table with
// sStage_MaskSpawn. The table a family stands in therefore decides how near the view it must be to
// become a spawn candidate.
const int32_t kSpawnUnderInView[] = {pLeaves, kMovingPlatforms, kSpeedFamily};
const int32_t kSpawnUnderRegion[] = {kEnemy, oMovement_SpawnLink, oPlayer_Damage};
// Destroyed at room end, in this order.
const int32_t kRoomEndFamilies[] = {oEffect, pCollectible, kRoomEndFamily, kBridgeUnit, pPlayer, oPlayer_Damage};
// A death in the first room of a pair restarts the second.
const int32_t kRestartRooms[][2] = {{116, 5}, {115, 98}, {113, 26}, {138, 65}, {153, 48}};

// Texture groups prefetched on the room's fourth frame, by stage number.
struct StageTextures {
    int32_t stage;
    const kwl::Str* first;
    // Null when the stage has one group only; OpeningFrames tests it before use.
    const kwl::Str* second;
};
const StageTextures kStageTextures[] = {
    {8, &"tex_W1_Boss"_s, nullptr},
    {18, &"tex_W2_Boss"_s, nullptr},
    {21, &"tex_W3_Ice"_s, &"tex_W3_MountainImpact"_s},
    {22, &"tex_W2_Cave"_s, nullptr},
    {25, &"tex_W3_Boss"_s, nullptr},
    {34, &"tex_W4_Boss"_s, nullptr},
    {41, &"tex_W5_Boss"_s, nullptr},
    {43, &"tex_W5_Boss"_s, nullptr},
    {44, &"tex_W1_Forest"_s, &"tex_WX_ShipTrain"_s},
    {50, &"tex_W1_Forest"_s, &"tex_WX_ShipTrain"_s},
};

}  // namespace

// ---- create: the stage record ----

KWL_EVENT(kwl_Object_oStage_Create_0) {
    // Sets the state the other events read without checking: the lists and grid of the end step,
    // the wave counters, the cached sprite lengths and the sound handles. A variable that a step
    // reads has to get its first value here.
    Call(object_Variables);
    Call(text_Variables);
    // The 1 by 1 size is only a start: ObjectLayerList resizes this one grid on each of its
    // passes, and the room-end event destroys it.
    self[grid_instances] = Call(fn::ds_grid_create, 1, 1);
    self[canDrawText] = 1;
    for (int pass : {8, 73, 64, 75}) {
        Call(store_Text, 0, 0, " "_s, 1, 16777215, 0, undefined, undefined, undefined, undefined, pass);
    }
    Call(set_StageParameters);
    Call(game_Totals);
    global[g::leaf_LayerDepth] = global[g::layer_Water_Front] + 50;
    global[g::leaf_xScale] = Sign(global[g::weather_Wind]);
    // Sign gives 0 in still air, and a horizontal scale of 0 would draw the leaves with no width,
    // so calm weather counts as wind to the right.
    if (Eq(global[g::leaf_xScale], 0)) global[g::leaf_xScale] = 1;
    self[isPaused] = 0;
    self[last_Wind] = 0;
    // -1 tells Wind that no wind has been worked out yet, so its first call takes weather_Wind
    // before it decides whether gusts apply.
    self[base_Wind] = -1;
    self[offset_Wind] = 0;
    self[variance_Wind] = 8;
    // Added to offset_Wind once per call of Wind and turned round when the offset reaches 8 in
    // size. At 0.1 a frame that takes about 80 frames from rest to one end and about 160 from one
    // end to the other.
    self[variance_Wind_Direction] = 0.1;
    self[windEffect_Timer] = 100;
    self[windArray] = -1;
    // Relies on the six streak sprites having consecutive ids from kSpriteWindFirst on.
    // WindStreaks picks one with a random index from 0 to 5, so the count here and the range there
    // must change together.
    for (int n = 0; n < 6; ++n) self[windArray][n] = Spr(kSpriteWindFirst + n);
    const int32_t coins[] = {kSpriteStarCoin, kSpriteCoinSlot1, kSpriteCoinSlot2, kSpriteHudCoin, kSpriteCoinSlot4,
                             kSpriteCoinSlot5, kSpriteCoinSlot6, kSpriteHudCollectible, kSpriteCoinSlot8,
                             kSpriteCoinSlot9, kSpriteCoinSlot10};
    self[coinArray] = -1;
    // Filling from index 10 down gives the array its full length with the first write. The same
    // pattern is used for the other arrays filled backwards here.
    for (int n = 10; n >= 0; --n) self[coinArray][n] = Spr(coins[n]);
    self[colourMix] = 0;
    self[colourMix_Direction] = 1;
    for (int n = 3; n >= 0; --n) self[colour_MultiplayerBuff][n] = 0;
    self[surface_Ice] = -1;
    self[surface_Ice_Tiles] = -1;
    self[surface_Ice_RearTiles] = -1;
    self[surface_Ice_Instances] = -1;
    self[surface_Ice_RearInstances] = -1;
    Call(use_Tilemaps, 0, -1);
    self[coinSpawn] = 0;
    self[coinCountdown] = 0;
    self[coinCountdown_Max] = 4;
    self[coinPlayer] = -1;
    self[collectible_X] = 7;
    self[collectible_Y] = 7;
    self[coin_Star_X] = self[collectible_X];
    // Hidden above the screen. StarCoinSlide brings it down 3 pixels a frame while it is above
    // collectible_Y: from -50 to 7 is 57 pixels, so it arrives in 19 frames and lands exactly on
    // 7.
    self[coin_Star_Y] = -50;
    self[coin_Star_Timer] = 0;
    Call(gui_ResetCollectible);
    self[soulLink_X] = 309;
    self[soulLink_Y] = 172;
    self[soulLink_XOffset] = 0;
    self[soulLink_Frame] = 0;
    // Entries of the FPS table are used as the step added to a fractional frame counter on each
    // game frame. They are not frame counts.
    self[soulLink_FrameRate] = global[g::FPS][8];
    self[soulLink_Frames] = Call(fn::sprite_get_number, Spr(kSpriteSoulLinkHeartFull));
    self[soulLink_HeartSprite] = Spr(kSpriteSoulLinkHeartFull);
    self[soulLink_XScale] = 1;
    self[soulLink_OffsetSpeed] = 2;
    // The range for soulLink_XOffset: entry 0 is the lowest value and entry 1 the highest. The
    // step event moves the offset down by 2 a frame and holds it inside this range.
    self[soulLink_Clamp] = -1;
    self[soulLink_Clamp][0] = 0;
    self[soulLink_Clamp][1] = 30;
    self[overworldMarkerFrame] = 0;
    self[overworldMarkerFrames] = Call(fn::sprite_get_number, Spr(kSpriteOverworldMarker));
    self[overworldMarkerFramerate] = global[g::FPS][5];
    self[frames_Coin] = Call(fn::sprite_get_number, Spr(kSpriteHudCoin));
    self[frames_CorkString] = Call(fn::sprite_get_number, Spr(kSpriteCorkString));
    self[frames_Water_Ripple] = Call(fn::sprite_get_number, Spr(kSpriteWaterRipple));
    self[frames_Waterfall][0] = Call(fn::sprite_get_number, Spr(kSpriteWaterfallA));
    self[frameRate_Waterfall][0] = global[g::FPS][18];
    self[frames_Waterfall][1] = Call(fn::sprite_get_number, Spr(kSpriteWaterfallB));
    self[frameRate_Waterfall][1] = global[g::FPS][16];
    self[frames_Waterfall][2] = Call(fn::sprite_get_number, Spr(kSpriteTrapdoorOpen));
    self[frameRate_Waterfall][2] = global[g::FPS][12];
    self[last_Chaos_ICE] = -1;
    self[last_Chaos_WIND] = -1;
    self[last_Chaos_WEATHER_LIGHTNING] = -1;
    self[last_Chaos_WEATHER_RAIN] = -1;
    self[last_Chaos_WEATHER_SNOW] = -1;
    self[last_Chaos_MAGNET_COLLECTIBLES] = -1;
    self[last_Chaos_MAGNET_WARPS] = -1;
    self[last_Chaos_REPEL_COLLECTIBLES] = -1;
    self[last_Chaos_SPRITESWAP_COLLECTIBLE] = -1;
    self[last_Chaos_REPEL_WARPS] = -1;
    self[last_Chaos_JIGGLING] = 0;
    const double jiggle[] = {0, 1, 1.5, 2, -1, -1.5, -2};
    self[chaos_JIGGLE] = -1;
    for (int n = 6; n >= 0; --n) self[chaos_JIGGLE][n] = jiggle[n];
    self[col_SpawnLink] = -1;
    // Entry 0 is the packed colour with blue in the high byte, and entries 1 to 3 are the same
    // colour's red, green and blue as fractions of 255. Here 236 * 65536 + 220 * 256 + 194 =
    // 15523010. A change to one form has to be made in the other too. col_ShadowTeam below has the
    // same layout.
    self[col_SpawnLink][0] = 15523010;
    self[col_SpawnLink][1] = 194.0 / 255;
    self[col_SpawnLink][2] = 220.0 / 255;
    self[col_SpawnLink][3] = 236.0 / 255;
    self[col_ShadowTeam] = -1;
    self[col_ShadowTeam][0] = 3975152;
    self[col_ShadowTeam][1] = 240.0 / 255;
    self[col_ShadowTeam][2] = 167.0 / 255;
    self[col_ShadowTeam][3] = 60.0 / 255;
    self[last_ScreenSize] = global[g::option_Video_ScreenSize];
    self[last_FullScreen] = Call(fn::window_get_fullscreen);
    self[bgDarkness] = 0;
    self[list_backgrounds] = Call(fn::ds_list_create);
    self[list_foregrounds] = Call(fn::ds_list_create);
    self[list_instances] = Call(fn::ds_list_create);
    self[list_spawnObjects] = Call(fn::ds_list_create);
    self[listLast_spawnObjects] = Call(fn::ds_list_create);
    self[list_inView] = Call(fn::ds_list_create);
    self[list_despawnObjects] = Call(fn::ds_list_create);
    self[listSize_instances] = 0;
    self[listSize_backgrounds] = 0;
    self[listSize_foregrounds] = 0;
    self[listSize_inView] = 0;
    self[listSize_spawnObjects] = 0;
    self[listSize_despawnObjects] = 0;
    self[minigame_Progress] = 0;
    self[minigame_Progress_Direction] = 0;
    self[minigame_Progress_H_Width] = Call(fn::sprite_get_width, Spr(kSpriteProgressH)) * 0.5 - 5;
    self[minigame_Progress_V_Height] = Call(fn::sprite_get_height, Spr(kSpriteProgressV)) * 0.5 - 3;
    self[minigame_Multiplier] = 0;
    self[minigame_Score] = 0;
    self[minigame_ScoreString] = "000000"_s;
    self[minigame_Checkpoint] = -4;
    self[minigame_Timer] = 0;
    self[minigame_Timer_X] = 7;
    self[minigame_Timer_Y] = 173;
    self[minigame_Timer_BarWidth] = 0;
    self[minigame_Timer_BarWidthTransition] = 0;
    self[minigame_Timer_MaxBarWidth] = 15.5;
    self[minigame_TimerBarFrame] = 0;
    self[minigame_TimerFrame] = 0;
    self[minigame_TimerFrames] = Call(fn::sprite_get_number, Spr(kSpriteMinigameTimer));
    self[minigame_TimerFrameRate] = global[g::FPS][10];
    self[minigame_TimerHighlightColour] = 15523010;
    self[minigame_TimerColour] = 6372918;
    self[minigame_TimerColour1] = 6372918;
    self[minigame_TimerColour2] = 6372918;
    self[minigame_TimerColourProgress] = 0;
    self[minigame_BellFrame] = 0;
    self[minigame_BellFrames] = Call(fn::sprite_get_number, Spr(kSpriteMinigameBell));
    self[minigame_BellFrameRate] = 0;
    self[minigame_Bell_SquishX] = 1;
    self[minigame_Bell_SquishY] = 1;
    self[minigame_ScoreTimer] = 0;
    self[menuSound] = -1;
    self[inViewTimerMax] = 18;
    // InViewMarking adds 5 per call and works only from 18 up. Starting at 15 makes its first call
    // reach 20 and run at once. After that it starts from 0 and goes 5, 10, 15, 20, so it runs on
    // each fourth call.
    self[inViewTimer] = self[inViewTimerMax] - 3;
    global[g::timer_Wave_2] = 1;
    global[g::timer_Wave_3] = 1;
    global[g::timer_Wave_4] = 1;
    global[g::timer_Wave_5] = 1;
    // 0 means no pass is due: DeactivationPass runs on a value of 1, and the begin step decides
    // when the counter gets there.
    global[g::timer_DeactivationWave] = 0;
    self[transition] = -4;
    Call(fn::draw_set_valign, 1);
    self[sfx_Salamancer] = -1;
    self[cartridgeSound] = -1;
    self[sfx_Coin] = -1;
    self[ambience1] = -1;
    self[ambience2] = -1;
    self[uniform_Saturation0] = 0;
    self[uniform_Brightness0] = 0;
    self[uniform_Saturation1] = -0.15;
    self[uniform_Brightness1] = 0.1;
    self[uniform_WaveX1] = 1;
    self[uniform_WaveY1] = 1;
    self[uniform_WaveX2] = 2;
    self[uniform_WaveY2] = 2;
    self[mountTransformation] = 0;
    self[mountTransformationObject] = -4;
    // SawSound walks exactly these four entries with a fixed bound, so the order here is the order
    // in which the distances are tried.
    self[target_Saws] = -1;
    self[target_Saws][3] = Obj(kSawTarget3);
    self[target_Saws][2] = Obj(kHardShellC);
    self[target_Saws][1] = Obj(kHardShellB);
    self[target_Saws][0] = Obj(kSawTarget0);
    self[sfx_Saws] = -1;
    self[sawGain] = 0;
    self[sfx_Overworld] = -4;
    self[sfx_Overworld_Gain] = 0;
    self[iLength] = -1;
    self[iLength][1] = 0;
    self[iLength][0] = 0;
    self[targetActor] = -1;
    self[targetActor][0] = Obj(kEnemy);
    self[targetActor][1] = Obj(kObjectFamily);
    // The length is kept so that DeactivationPass need not ask for it on each pass. An entry added
    // to the array later is not visited unless this value is renewed as well. The same holds for
    // targetObjectIndex below.
    self[targetActor_ArrayLength] = 0;
    if (IsTrue(Call(fn::is_array, self[targetActor]))) self[targetActor_ArrayLength] = Call(fn::array_length, self[targetActor]);
    self[targetObjectIndex] = -1;
    self[targetObjectIndex][0] = Obj(pCollectible);
    self[targetObjectIndex][1] = Obj(kObjectFamily);
    self[targetObjectIndex][2] = Obj(kTargetedObject);
    self[targetObjectIndex_ArrayLength] = 0;
    if (IsTrue(Call(fn::is_array, self[targetObjectIndex]))) self[targetObjectIndex_ArrayLength] = Call(fn::array_length, self[targetObjectIndex]);
    self[alarm][4] = 5;
    self[windowFocus] = Call(fn::window_has_focus);
}

// ---- begin step: the room's clock ----

KWL_EVENT_FRAME(kwl_Object_oStage_Step_1, StageBeginStep);

// Runs before the step and end step events, which read the counters and player flags it sets. The
// order inside matters too: entryFrame is taken first, the wave counters advance before the saw
// sound looks at one of them, and PlayerPass comes last because it may stop early.
void StageBeginStep::Run() {
    Call(text_Variables, 9999 + global[g::room_JustStarted]);
    global[g::gameplay_Player_BothAlive] = Call(player_BothAlive);
    global[g::gameplay_Player_BothDead] = Call(player_BothDead);
    global[g::gameplay_Player_Solo] = Call(player_Solo);
    global[g::gameplay_Player_Single] = Call(isSinglePlayer);
    global[g::gameplay_Player_Multi] = !IsTrue(Call(isSinglePlayer));
    // A copy, because the global may be moved on to 30 a few lines below. The rest of this step
    // has to go on seeing 15 so that the shuffle and the enemy spawning for that frame still run.
    entryFrame = global[g::frameCount_Room];
    if (Eq(entryFrame, 0)) {
        global[g::timer_Wave_2] = 1;
        global[g::timer_Wave_3] = 1;
        global[g::timer_Wave_4] = 1;
        global[g::timer_Wave_5] = 1;
        global[g::timer_DeactivationWave] = 0;
    } else if (Not(global[g::mode_Randomizer]) && Eq(entryFrame, 15)) {
        // Outside the randomizer the opening is cut short: the end step adds one to this 30, so
        // the next begin step sees 31. Entry frames 16 to 30 then do not occur, and work tied to
        // one of them, such as the second coin search on 29, is reached only when the jump is not
        // taken.
        global[g::frameCount_Room] = 30;
    }
    if (IsTrue(global[g::room_JustStarted])) OpeningFrames();
    // Written anew on each frame, so a change made elsewhere lasts until the next begin step at
    // most. The gust value is 0.8 times the normal one: 0.27 * 0.8 = 0.216.
    global[g::gravity] = 0.27;
    if (IsTrue(global[g::everythingIsGust])) global[g::gravity] = 0.216;
    // Falls in a straight line as weather_Darkness rises: 0 gives 0.11, 5 gives 0.055 and 10 gives
    // 0. A value above 10 would turn it negative.
    self[bgDarkness] = (1 - global[g::weather_Darkness] * 0.1) * 0.11;
    if (Not(global[g::pause_All]) && IsTrue(global[g::mode_Chaos])) ChaosEffects();
    const GlobalAt waves[] = {g::timer_Wave_2, g::timer_Wave_3, g::timer_Wave_4, g::timer_Wave_5};
    // Each counter runs from 1 to its own k and back to 1. The one for k = 4 goes 1, 2, 3, 4, 1,
    // so work that waits for one value of it runs on one frame in four. The end step spreads its
    // passes over that counter.
    for (int k = 2; k <= 5; ++k) {
        if (Ge(global[waves[k - 2]], k)) {
            global[waves[k - 2]] = 1;
        } else {
            global[waves[k - 2]] += 1;
        }
    }
    if (Eq(entryFrame, 15)) {
        for (auto enemy : With(Obj(kEnemy))) {
            // Inside this loop other is the stage manager, which the end step keeps at the view,
            // so enemies within 60 pixels of it enter play at once. The argument is true for an
            // enemy that belongs to a spawn link, -4 being the value for no link.
            if (Lt(Call(fn::distance_to_object, other), 60)) Call(spawn_in, Ne(self[isSpawnLinked], -4));
        }
        // Players are set apart only at a fresh start, with neither a checkpoint nor a return
        // point, or in a bonus room.
        if (IsTrue(global[g::gameplay_Player_Multi]) && ((Not(global[g::player_Checkpoint]) && Not(Call(fn::instance_exists, Obj(kReturnPoint)))) || IsTrue(global[g::isBonus]))) {
            for (auto each : With(Obj(kPlayerOne))) {
                if (Not(self[isPlayer])) continue;
                Val facing = self[object_Direction];
                for (auto partner : With(self[otherPlayer])) {
                    Val below = Call(fn::place_meeting, self[x], self[y] + 10, Obj(pCollision));
                    // The partner is put behind the leader. With collision 10 pixels under the
                    // partner, below is 1 and the shift is 15, otherwise 10. A leader facing right
                    // (1) sends the partner left, one facing left (-1) sends it right. facing was
                    // read from the leader before the scope changed to the partner.
                    self[x] -= (10 + 5 * below) * facing;
                }
            }
        }
    }
    // The counter goes 1 to 30 and round again, so DeactivationPass runs once in 30 frames. Entry
    // frame 5 gets a single early pass: the counter goes from 0 to 1 there and the branch below
    // sets it back to 0 on frame 6. Because frame 5 takes this branch, LateOpeningFrames is not
    // called on it.
    if (Ge(entryFrame, 30) || Eq(entryFrame, 5)) {
        if (Ge(global[g::timer_DeactivationWave], 30)) {
            global[g::timer_DeactivationWave] = 1;
        } else {
            global[g::timer_DeactivationWave] += 1;
        }
    } else {
        global[g::timer_DeactivationWave] = 0;
        LateOpeningFrames();
    }
    AmbienceFade();
    PlayerPass();
}

// The room's opening frames: texture groups spread over the even frames, the
// randomizer shuffle on frame 15.
void StageBeginStep::OpeningFrames() {
    // The flag is renewed here, before the frame tests, and those go by entryFrame alone. The work
    // of the current frame is therefore done even if the call has just ended the opening.
    global[g::room_JustStarted] = Call(room_JustStarted);
    if (Eq(entryFrame, 2)) {
        MothRoomExit();
    } else if (Eq(entryFrame, 4)) {
        for (const StageTextures& row : kStageTextures) {
            if (Ne(global[g::stageNumber], row.stage)) continue;
            Call(fn::texture_prefetch, *row.first);
            if (row.second != nullptr) Call(fn::texture_prefetch, *row.second);
        }
    } else if (Eq(entryFrame, 6)) {
        // Only rooms at least as tall as they are wide load the sky group ahead of time.
        if (Le(self[room_width], self[room_height])) Call(fn::texture_prefetch, "tex_WX_Sky"_s);
    } else if (Eq(entryFrame, 8)) {
        Call(fn::texture_prefetch, "tex_Bonus"_s);
    } else if (Eq(entryFrame, 10)) {
        Call(fn::texture_prefetch, "tex_Actors"_s);
    } else if (Eq(entryFrame, 12)) {
        Call(fn::texture_prefetch, "tex_Objects"_s);
    } else if (Eq(entryFrame, 14)) {
        Call(fn::texture_prefetch, "tex_Particles"_s);
    } else if (Eq(entryFrame, 15)) {
        // Depends on entryFrame still being 15, although the frame count itself may already have
        // been moved to 30.
        if (Eq(global[g::mode_Minigame], 0)) Call(randomizer_Shuffle);
    }
}

// Called on entry frames below 30 except 5, and not tied to room_JustStarted as OpeningFrames is.
// Work placed on frame 5 here would not run.
void StageBeginStep::LateOpeningFrames() {
    if (Eq(entryFrame, 1)) {
        Call(fn::gpu_set_alphatestenable, false);
        Val height = Call(fn::surface_get_height, self[application_surface]);
        // This comes down to 180 / height: a surface 720 high gives 0.25 and one 1080 high gives
        // 1/6. It waits for entry frame 1, not the create event, to ask the application surface
        // for its size.
        global[g::scale_Application] = 1 / ((height / 180) * 0.5 * 2);
    } else if (Eq(entryFrame, 3)) {
        Call(player_Door_Coordinates, -1, 0, 0);
    } else if (Eq(entryFrame, 6)) {
        if (Eq(global[g::stageType], 3)) Call(game_Totals);
        MothCoinSearch();
    } else if (Eq(entryFrame, 29)) {
        MothCoinSearch();
    }
}

// An overworld ambience below half gain fades out by 0.01 a frame and stops.
void StageBeginStep::AmbienceFade() {
    if (Ge(self[sfx_Overworld_Gain], 0.5) || Not(Call(fn::audio_is_playing, self[sfx_Overworld]))) return;
    if (Gt(self[sfx_Overworld_Gain], 0)) {
        self[sfx_Overworld_Gain] -= 0.01;
        // sfx_Overworld_Gain is kept without the master volume, which is multiplied in only here.
        // The test against 0.5 therefore does not depend on the player's volume setting. The last
        // argument of 0 applies the gain at once, as the fade is already made of small steps.
        Call(fn::audio_sound_gain, self[sfx_Overworld], self[sfx_Overworld_Gain] * Call(sfxMasterVolume), 0);
    } else {
        self[sfx_Overworld] = Call(sfx_Play, -1, 100, 0, 0, self[sfx_Overworld]);
        // Forgets the handle, so that the next sound started is not taken for the old one and
        // faded.
        self[sfx_Overworld] = -4;
    }
}

// Each player-parent instance: minigame progress, the pause button, and the
// clamp above the view. Gives false when the event ended early.
bool StageBeginStep::PlayerPass() {
    // Players may rise up to 90 pixels above the view before PlayerPass holds them.
    top = global[g::view_Y] - 90;
    for (auto each : With(Obj(pPlayer))) {
        if (IsTrue(self[isPlayer])) {
            Val mode = global[g::mode_Minigame];
            if (Eq(mode, 1) || Eq(mode, 2) || Eq(mode, 4) || Eq(mode, 5)) {
                // Mode 3 is measured upwards and these modes from left to right. With a room 1000
                // high, a player at y 250 in mode 3 has (1000 - 250) / 1000 = 0.75. With two
                // players in the loop the one visited last sets the value.
                other[minigame_Progress] = self[x] / self[room_width];
                other[minigame_Progress_Direction] = 1;
            } else if (Eq(mode, 3)) {
                other[minigame_Progress] = (self[room_height] - self[y]) / self[room_height];
                other[minigame_Progress_Direction] = 2;
            }
            // Called with the player as self and the stage manager as other. SawSound measures
            // from the first and keeps its handle and gain on the second, so it cannot be called
            // from the manager's own scope.
            SawSound();
        }
        if (Gt(global[g::stageType], 0) && Not(global[g::cutscene]) && Ne(self[isDying], 1) && Not(global[g::mothMode][0])) {
            // A false answer ends the loop for all players, so the height clamp below is skipped
            // for this instance and those after it on that frame.
            if (!PauseInput()) return false;
        }
        if (Not(global[g::room_JustStarted]) && Lt(self[y], top)) self[y] = top;
    }
    return true;
}

// The looping saw sound: started when it is not playing, else, one frame in
// five, as loud as the nearest saw is close (0.2 at 50 pixels or closer,
// 10 / distance beyond, down to 0.04 at 250).
void StageBeginStep::SawSound() {
    if (Not(Call(fn::audio_is_playing, other[sfx_Saws]))) {
        // The loop is the stage manager's own, started with the manager as
        // the caller: a looping sound goes on its caller's loop emitter, and
        // started from the player it went on the player's, whose gain its
        // start (0) silenced, with every loop the player was playing.
        Val manager = other[id];
        for (auto each : With(manager)) self[sfx_Saws] = Call(sfx_Play, Snd(kSoundSaws), 80, 1, 0, self[sfx_Saws]);
        return;
    }
    // The begin step has already advanced this counter, so the gain is worked out once in five
    // frames of play. The 200 millisecond ramp below smooths the steps between two updates.
    if (Ne(global[g::timer_Wave_5], 1)) return;
    Val dist = 9999;
    Val gain = 0;
    // While a warp or a finished soul link is on, the gain stays at its last value.
    if (IsTrue(global[g::player_Warping])) return;
    if (IsTrue(global[g::isSoulLinked]) && Not(global[g::SoulLinkTransition])) return;
    for (int n = 0; n < 4; ++n) {
        Val saw = other[target_Saws][n];
        Val d = 1000000;
        if (IsTrue(Call(fn::instance_exists, saw))) d = Call(fn::distance_to_object, saw);
        // Only a nearer saw replaces dist, and what is stored is held between 50 and 250. A saw
        // 1000 pixels away counts as 250 and still gives 0.04, one at 100 gives 0.1. With none of
        // the four in the room dist stays 9999 and the gain is about 0.001.
        if (Lt(d, dist)) dist = Clamp(d, 50, 250);
        gain = Clamp(50 / dist * 0.2, 0, 0.2);
        // The gain is already at its top of 0.2 here, so no later saw could make it louder.
        if (Le(dist, 50)) break;
    }
    // sawGain remembers the last value sent, so an unchanged gain does not start a new ramp.
    if (Ne(gain, other[sawGain])) {
        Call(fn::audio_sound_gain, other[sfx_Saws], gain * Call(sfxMasterVolume), 200);
        other[sawGain] = gain;
    }
}

// The pause button of one player: a press opens or closes the in-game menu,
// or waits in buffer_Pause for a frame on which it can be served.
bool StageBeginStep::PauseInput() {
    // Three answers come together here: false makes PlayerPass stop for this frame, true with
    // pressed unset means there was nothing to do, and true with pressed set means the press was
    // served, buffered or ignored. hold_Pause_Lock keeps a held button from acting again on each
    // frame.
    if (IsTrue(global[g::overworldMode][0]) && IsTrue(Call(outOfBounds, undefined, 1))) return false;
    pressed = false;
    for (auto screen : With(Obj(oGUI_ScreenTransition))) {
        // A transition instance that exists but is not active blocks the pause button for all
        // players, and the buffered press stays as it was.
        if (Eq(self[isActive], 0)) return false;
    }
    // A buffered press counts as a press even after the button is released, which lets it be
    // served later. State 25 ignores both the button and the buffer.
    if (Ne(self[state], 25) && (IsTrue(self[act_Pause]) || IsTrue(self[buffer_Pause]))) pressed = true;
    if (Not(pressed)) {
        // Letting go of the button is what allows the next press to act.
        self[hold_Pause_Lock] = 0;
        return true;
    }
    Val menuOpen = Call(fn::instance_exists, Obj(oMenu));
    // While a menu is open, warping, animating and throwing do not hold the press back, so the
    // menu can still be closed. With no menu the press is kept for later. isBonus_TryAgain holds
    // it back in both cases.
    if (Eq(global[g::isBonus_TryAgain], 1) || ((IsTrue(global[g::player_Warping]) || IsTrue(self[isAnimating]) || IsTrue(self[pause_Piggyback_Throw])) && Not(menuOpen))) {
        self[buffer_Pause] = 1;
    } else if (!(IsTrue(self[hold_Pause_Lock]) && Not(self[buffer_Pause]))) {
        // Cleared before the delay is tested, so a press that arrives during menuDelay is dropped
        // and not saved.
        self[buffer_Pause] = 0;
        if (Not(global[g::menuDelay])) {
            if (IsTrue(menuOpen)) {
                for (auto menu : With(Obj(oMenu))) {
                    if (Not(self[rebindActive]) && Not(self[menuInputLockout])) Call(menu_Close);
                }
            } else {
                Call(pauseSet, 2, 0);
                Call(menu_Open, Obj(pPlayer));
            }
            // This also keeps two players apart: if both press on one frame, the second finds the
            // delay set, and does not close the menu the first has just opened. The step event
            // takes off one per frame, so the begin step five frames later accepts a press again.
            global[g::menuDelay] = 5;
        }
    }
    self[hold_Pause_Lock] = 1;
    return true;
}

// ---- step: countdowns, shared frames, coins and wind ----

KWL_EVENT_FRAME(kwl_Object_oStage_Step_0, StageStep);

// The part above the pause test runs while the game is paused too: the countdowns, the soul link
// heart and the window checks. What belongs to play comes after it. Wind has to run before
// WindStreaks, because it sets strength and direction for this frame.
void StageStep::Run() {
    // The lower bound of 0 makes the countdown stop there; code that tests it as a flag would
    // otherwise meet negative values.
    global[g::isBonus_Countdown] = Clamp(global[g::isBonus_Countdown] - 1, 0, 9999);
    global[g::menuDelay] = Clamp(global[g::menuDelay] - 1, 0, 9999);
    global[g::option_Debug] = global[g::option_Debug_Collision] + global[g::option_Debug_FPS] + global[g::option_Debug_Hitboxes];
    // 0 is the default cursor, so the pointer is shown while a debug option is on.
    if (IsTrue(global[g::option_Debug])) Call(fn::window_set_cursor, 0);
    if (Ne(self[soulLink_HeartSprite], Spr(kSpriteSoulLinkHeartFull))) {
        self[soulLink_Frame] += global[g::FPS][18];
        // A heart sprite other than the full one plays once and stays on its end. The full heart
        // loops instead, in SharedFrames, so only one of the two places moves the frame on a given
        // step.
        if (Gt(self[soulLink_Frame], self[soulLink_Frames])) self[soulLink_Frame] = self[soulLink_Frames];
        self[soulLink_XOffset] = Clamp(self[soulLink_XOffset] - 2, self[soulLink_Clamp][0], self[soulLink_Clamp][1]);
    }
    if (Eq(global[g::timer_Wave_5], 1)) WindowChecks();
    if (IsTrue(global[g::pause_All])) {
        // isPaused holds the state last passed on, so pause_Objects is called once when a pause
        // begins and once when it ends, not on each frame between.
        if (Not(self[isPaused])) {
            self[isPaused] = 1;
            Call(pause_Objects, self[isPaused]);
        }
    } else {
        if (IsTrue(self[isPaused])) {
            self[isPaused] = 0;
            Call(pause_Objects, self[isPaused]);
        }
        if (Eq(global[g::timer_Wave_5], 1) && IsTrue(global[g::mode_Chaos]) && Not(global[g::room_JustStarted])) ChaosWorld();
        if (Not(global[g::pause_Player])) CoinSpawner();
        StarCoinSlide();
        Wind();
        SharedFrames();
        // In single-player games the tint is not updated unless modifier 81 is on.
        if (Not(global[g::gameplay_Player_Single]) || IsTrue(Call(modifier_Check, 81))) BuffColour();
        if (IsTrue(global[g::option_Gameplay_Particles]) && Ge(strength, 35)) WindStreaks();
    }
    if (IsTrue(Call(room_FirstFrame))) Call(WarpBack_Clear);
}

// The window follows the video options; the options follow a fullscreen
// change the window made on its own.
void StageStep::WindowChecks() {
    Val changed = 0;
    if (Ne(self[last_ScreenSize], global[g::option_Video_ScreenSize])) {
        Call(menu_ApplyScreenSize, global[g::option_Video_ScreenSize], 1);
        self[last_ScreenSize] = global[g::option_Video_ScreenSize];
    }
    Val fullscreen = Call(fn::window_get_fullscreen);
    if (Ne(fullscreen, self[last_FullScreen])) {
        // If the option already agrees with the window, the change came from the option, and only
        // last_FullScreen is brought up to date. Otherwise the window was changed from outside and
        // the option is made to follow.
        if (IsTrue(fullscreen) && Not(global[g::option_Video_Fullscreen])) {
            Call(menu_ApplySetting, 171, 1, 1);
            changed += 1;
        } else if (Not(fullscreen) && IsTrue(global[g::option_Video_Fullscreen])) {
            Call(menu_ApplySetting, 171, 0, 1);
            changed += 1;
        }
        self[last_FullScreen] = fullscreen;
    }
    // changed counts only the options altered here, so an open menu is told to refresh when a
    // value it shows has moved without it.
    if (Ne(changed, 0) && IsTrue(Call(fn::instance_exists, Obj(oMenu)))) {
        for (auto menu : With(Obj(oMenu))) self[refresh] = 1;
    }
}

// coinSpawn holds how many coins are still owed and coinCountdown the frames to the next one. Both
// must be above 0 for anything to happen. With 3 coins, a countdown of 4 and a maximum of 4, coins
// come on calls 4, 8 and 12, and then both stand at 0.
void StageStep::CoinSpawner() {
    if (Not(self[coinSpawn]) || Not(self[coinCountdown])) return;
    self[coinCountdown] -= 1;
    if (Ne(self[coinCountdown], 0)) return;
    // The coin is counted before a player is looked for, so a series still runs out when there is
    // nobody to give coins to.
    self[coinSpawn] -= 1;
    if (IsTrue(self[coinSpawn])) self[coinCountdown] = self[coinCountdown_Max];
    if (Not(self[coinPlayer]) || Not(Call(fn::instance_exists, self[coinPlayer]))) self[coinPlayer] = Obj(kPlayerOne);
    // With no player to come from, there is no coin to spawn.
    if (Not(Call(fn::instance_exists, self[coinPlayer]))) return;
    Val source = self[coinPlayer];
    // The coin starts one object height above the player's position. A smaller depth is nearer the
    // front, so 50 less than the object layer puts it before the objects.
    Val coin = Call(fn::instance_create_depth, Of(source)[x], Of(source)[y] - Of(source)[object_Height], global[g::layer_Objects] - 50, Obj(oCoin));
    for (auto made : With(coin)) {
        self[coinPlayer] = other[coinPlayer];
        // Event 2 with number 10 is the coin's alarm 10, run at once rather than after a delay.
        // coinPlayer is set first so that the alarm's code can read it.
        EventPerform(2, 10);
    }
}

void StageStep::StarCoinSlide() {
    if (IsTrue(self[coin_Star_Timer]) && Eq(global[g::HUD_MenuType][0], ""_s) && Not(global[g::option_Debug_Presentation])) {
        self[coin_Star_Timer] -= 1;
        if (Lt(self[coin_Star_Y], self[collectible_Y])) self[coin_Star_Y] += 3;
    } else {
        // Dropping the timer means that a slide broken off does not resume by itself. The coin
        // then goes back up 1 pixel a frame, which takes 57 frames from 7 to -50.
        self[coin_Star_Timer] = 0;
        if (Gt(self[coin_Star_Y], -50)) self[coin_Star_Y] -= 1;
    }
}

// Builds this frame's wind from the weather, or the chaos wind when that is not 0, plus a slow
// swing. The result stays in base_Wind, and strength and direction are left for WindStreaks.
void StageStep::Wind() {
    if (Eq(self[base_Wind], -1)) self[base_Wind] = global[g::weather_Wind];
    // This still sees the previous frame's wind, swing included. In still air it is 0, the offset
    // does not begin to move, and calm weather stays calm.
    if (Ne(self[base_Wind], 0)) {
        self[offset_Wind] += self[variance_Wind_Direction];
        // Once the offset is 8 or more in size the step changes sign, so the swing runs to and fro
        // between about -8 and 8.
        if (Ge(Abs(self[offset_Wind]), Abs(self[variance_Wind]))) self[variance_Wind_Direction] = -self[variance_Wind_Direction];
    }
    self[base_Wind] = global[g::weather_Wind];
    if (Ne(global[g::modifier_Chaos_WIND], 0)) self[base_Wind] = global[g::modifier_Chaos_WIND];
    // base_Wind was set afresh just above, so the offset is added once per frame and does not pile
    // up.
    self[base_Wind] += self[offset_Wind];
    strength = Abs(self[base_Wind]);
    direction = 1;
    if (Ne(strength, 0)) direction = Sign(self[base_Wind]);
}

void StageStep::SharedFrames() {
    global[g::frame_Water_Ripple] += global[g::FPS][16];
    if (Gt(global[g::frame_Water_Ripple], self[frames_Water_Ripple])) global[g::frame_Water_Ripple] = 0;
    // Instances that draw with these shared counters stay in step with each other. Entry 2 belongs
    // to the trapdoor sprite, whose length the create event stored beside the two waterfalls.
    for (int n = 2; n >= 0; --n) {
        global[g::frame_Waterfall][n] += self[frameRate_Waterfall][n];
        if (Gt(global[g::frame_Waterfall][n], self[frames_Waterfall][n])) global[g::frame_Waterfall][n] = 0;
    }
    global[g::frame_Coin] += global[g::FPS][15];
    if (Gt(global[g::frame_Coin], self[frames_Coin])) global[g::frame_Coin] = 0;
    global[g::frame_CorkString] += global[g::FPS][30];
    if (Gt(global[g::frame_CorkString], self[frames_CorkString])) global[g::frame_CorkString] = 0;
    if (Eq(self[soulLink_HeartSprite], Spr(kSpriteSoulLinkHeartFull))) {
        self[soulLink_Frame] += self[soulLink_FrameRate];
        if (Gt(self[soulLink_Frame], self[soulLink_Frames])) self[soulLink_Frame] = 0;
    }
}

// The tint of multiplayer-buffed enemies pulses between white and blue.
void StageStep::BuffColour() {
    // At 0.05 a frame the mix goes from one colour to the other in about 20 frames.
    self[colourMix] += 0.05 * self[colourMix_Direction];
    if (Le(self[colourMix], 0) || Ge(self[colourMix], 1)) {
        self[colourMix_Direction] = -self[colourMix_Direction];
        // Pulls an overshoot back to the end of the range, so merge_colour gets an amount from 0
        // to 1 and the next step moves away from the limit.
        self[colourMix] = Clamp(self[colourMix], 0, 1);
    }
    self[colour_MultiplayerBuff][0] = Call(fn::merge_colour, 16777215, 11560500, self[colourMix]);
    // Entry 0 is the packed colour; entries 1 to 3 are its channels as fractions from 0 to 1, the
    // layout col_SpawnLink uses.
    self[colour_MultiplayerBuff][1] = Call(fn::colour_get_red, self[colour_MultiplayerBuff][0]) / 255;
    self[colour_MultiplayerBuff][2] = Call(fn::colour_get_green, self[colour_MultiplayerBuff][0]) / 255;
    self[colour_MultiplayerBuff][3] = Call(fn::colour_get_blue, self[colour_MultiplayerBuff][0]) / 255;
}

void StageStep::WindStreaks() {
    // Stronger wind makes streaks more frequent in two ways: the timer falls faster and is
    // refilled with less. At strength 40 it loses 4 a frame and restarts between 210 and 260, so
    // the next streak comes after 53 to 66 frames.
    self[windEffect_Timer] -= strength * 0.1;
    if (Ge(self[windEffect_Timer], 0)) return;
    Val sx = IRandomRange(global[g::view_X], global[g::view_X2] - 40);
    Val bottom = global[g::view_Y2] - 40;
    // Where there is water, streaks stay at least 20 pixels above the top of the water body that
    // is read here.
    if (IsTrue(Call(fn::instance_exists, Obj(kWaterBodies)))) bottom = Of(Obj(kWaterBodies))[bbox_top] - 20;
    Val sy = IRandomRange(global[g::view_Y], bottom);
    self[windEffect_Timer] = IRandomRange(250 - strength, 300 - strength);
    Val streak = Call(effect, Obj(oEffect), self[windArray][IRandomRange(0, 5)], sx, sy, global[g::layer_Objects]);
    for (auto made : With(streak)) {
        self[image_xscale] = direction;
        self[image_alpha] = self[image_index] * 0.1 + 0.5;
        if (Gt(self[image_index], self[image_number] - 2)) self[image_alpha] = 0.5;
    }
}

// ---- end step: in-view marking, activation waves, spawning ----

KWL_EVENT_FRAME(kwl_Object_oStage_Step_2, StageEndStep);

// The view and pause values are copied into members first, so the helpers can use them from inside
// other instances' scopes and the whole step works with one view. Moving the manager comes next,
// because the passes below search from its position.
void StageEndStep::Run() {
    paused = global[g::pause_All];
    justStarted = global[g::room_JustStarted];
    manager = self[id];
    viewX = global[g::view_X];
    viewY = global[g::view_Y];
    viewX2 = global[g::view_X2];
    viewY2 = global[g::view_Y2];
    // The region tests below collide the manager's own mask at this place. If it did not follow
    // the view, lists, marking, spawning and despawning would work on the wrong part of the room.
    self[x] = global[g::view_X1];
    self[y] = global[g::view_Y1];
    global[g::frameCount] += 1;
    global[g::frameCount_Room] += 1;
    if (IsTrue(paused)) {
        // The begin step adds one to each counter before the other events, so during a pause they
        // read 2 there and work that waits for 1 is held. wave is read after this reset, so each
        // paused frame from count 10 on takes wave 1 and only the object layer list is rebuilt.
        global[g::timer_Wave_2] = 1;
        global[g::timer_Wave_3] = 1;
        global[g::timer_Wave_4] = 1;
        global[g::timer_Wave_5] = 1;
    } else if (Not(global[g::cutscene])) {
        OverworldMarkers();
    }
    wave = 0;
    // Before the count reaches 10 wave stays 0 and none of the four passes runs. The count was
    // already raised above, so the first pass falls on the step that began with 9.
    if (Ge(global[g::frameCount_Room], 10)) wave = global[g::timer_Wave_4];
    if (IsTrue(justStarted)) OpeningPass();
    if (Eq(wave, 1)) {
        ObjectLayerList();
    } else if (Eq(wave, 2)) {
        // The order is fixed. DespawnCandidates reads the list and size left by the previous pass,
        // and SpawnLoop overwrites both.
        DespawnCandidates();
        DespawnLoop();
        SpawnLoop();
    } else if (Eq(wave, 3)) {
        InViewMarking();
    } else if (Eq(wave, 4)) {
        DepthList(list_backgrounds, listSize_backgrounds, kBackgrounds, 2);
        DepthList(list_foregrounds, listSize_foregrounds, kForegrounds, 2);
    }
    // This runs on its own counter, so it can fall on the same frame as any of the waves, and it
    // goes on during a pause.
    if (Eq(global[g::timer_DeactivationWave], 1)) DeactivationPass();
    IceAndDebug();
    HudValues();
}

void StageEndStep::OverworldMarkers() {
    self[overworldMarkerFrame] += self[overworldMarkerFramerate];
    if (Ge(self[overworldMarkerFrame], self[overworldMarkerFrames])) self[overworldMarkerFrame] = 0;
    for (auto marker : With(Obj(oOverworldPath_Marker))) self[image_index] = other[overworldMarkerFrame];
}

// While the room starts, the far-away actors of the object layer go back to
// their origins.
void StageEndStep::OpeningPass() {
    for (auto actor : With(Obj(pActor))) {
        if (IsTrue(Call(fn::place_meeting, self[x], self[y], manager))) continue;
        if (IsTrue(Call(fn::object_is_ancestor, self[object_index], Obj(pPlayer)))) continue;
        // Three kinds of actor stay put: those touching the manager, those descended from pPlayer,
        // and those within 320 pixels. isInView is cleared before spawn_out so that the actor is
        // no longer marked when it goes.
        if (Le(Call(fn::distance_to_object, manager), 320)) continue;
        self[isInView] = 0;
        Call(spawn_out, 1);
    }
    Call(draw_HiddenObjects);
}

// Wave 1: the object layer's instances under the manager, deepest first.
void StageEndStep::ObjectLayerList() {
    // instance_place_list adds to the end of a list and does not empty it, so without this the
    // last pass's instances would stay in and be drawn from old ids.
    Call(fn::ds_list_clear, self[list_instances]);
    for (int32_t object : kObjectLayer) Call(fn::instance_place_list, self[x], self[y], Obj(object), self[list_instances], true);
    self[listSize_instances] = Call(fn::ds_list_size, self[list_instances]);
    // Column 0 holds the instance and column 1 its depth. The grid is there because a list of ids
    // cannot be sorted by a value of the instances.
    Call(fn::ds_grid_resize, self[grid_instances], 2, self[listSize_instances]);
    for (Val row = 0; Lt(row, self[listSize_instances]); row += 1) {
        Val inst = Call(fn::ds_list_find_value, self[list_instances], row);
        Call(fn::ds_grid_set, self[grid_instances], 0, row, inst);
        Call(fn::ds_grid_set, self[grid_instances], 1, row, Of(inst)[depth]);
    }
    // Sorts on column 1, and false means descending. Depths 100, -50 and 300 come out as 300, 100,
    // -50, so what is drawn later covers what lies further back.
    Call(fn::ds_grid_sort, self[grid_instances], 1, false);
    Call(fn::ds_list_clear, self[list_instances]);
    for (Val row = 0; Lt(row, self[listSize_instances]); row += 1) {
        Call(fn::ds_list_add, self[list_instances], Call(fn::ds_grid_get, self[grid_instances], 0, row));
    }
    Call(fn::ds_grid_clear, self[grid_instances], -1);
}

// Wave 4: a list of background or foreground instances under the manager,
// deepest first.
void StageEndStep::DepthList(const VarAt& list, const VarAt& size, const int32_t* objects, int n) {
    // list and size name the manager's variables to fill, so one body serves both lists. The
    // stored size is renewed with the list, and a reader can take the two as a pair.
    Call(fn::ds_list_clear, self[list]);
    for (int k = 0; k < n; ++k) Call(fn::instance_place_list, self[x], self[y], Obj(objects[k]), self[list], true);
    self[size] = Call(fn::ds_list_size, self[list]);
    grid = Call(fn::ds_grid_create, 2, self[size]);
    for (Val row = 0; Lt(row, self[size]); row += 1) {
        Val inst = Call(fn::ds_list_find_value, self[list], row);
        Call(fn::ds_grid_set, grid, 0, row, inst);
        Call(fn::ds_grid_set, grid, 1, row, Of(inst)[depth]);
    }
    Call(fn::ds_grid_sort, grid, 1, false);
    Call(fn::ds_list_clear, self[list]);
    for (Val row = 0; Lt(row, self[size]); row += 1) Call(fn::ds_list_add, self[list], Call(fn::ds_grid_get, grid, 0, row));
    // Unlike grid_instances this grid is made for one call. Grids are not freed by themselves, so
    // without this line each wave 4 would leave two behind.
    Call(fn::ds_grid_destroy, grid);
}

// Wave 3: what lies in the in-view region is marked and shown, the rest of
// the marked families hidden. Runs on every fourth wave-3 frame unless the
// camera brings it forward.
void StageEndStep::InViewMarking() {
    // The threshold makes this costly pass rare: four calls are needed, and wave 3 comes once in
    // four frames, so it runs about once in 16 frames.
    self[inViewTimer] += 5;
    if (Lt(self[inViewTimer], self[inViewTimerMax])) return;
    for (int32_t object : kInViewReset) {
        for (auto inst : With(Obj(object))) {
            self[isInView] = 0;
            // The test is on the table's id, not on the instance's own object, so all instances
            // reached through those two rows stay visible while their in-view mark is cleared.
            self[visible] = (object == 540 || object == 1210) ? 1 : 0;
        }
    }
    Call(fn::ds_list_clear, self[list_inView]);
    // Changing the mask changes the area the queries search while the manager stays where it is.
    // The enemy query below needs the other mask, so each query depends on the mask set last
    // before it.
    self[mask_index] = Spr(sStage_MaskInView);
    for (int32_t object : kInViewSet) Call(fn::instance_place_list, self[x], self[y], Obj(object), self[list_inView], false);
    self[listSize_inView] = Call(fn::ds_list_size, self[list_inView]);
    for (Val row = 0; Lt(row, self[listSize_inView]); row += 1) {
        for (auto inst : With(Call(fn::ds_list_find_value, self[list_inView], row))) {
            self[isInView] = 1;
            if (Eq(self[object_index], Obj(kBonusWarp))) {
                // A bonus warp in the region is shown only when it is active; the others follow
                // their hide flag.
                self[visible] = self[isActive];
            } else {
                self[visible] = Not(self[hide]);
            }
        }
    }
    // The list is used three times in this method and has to be emptied each time, or the next
    // loop would apply its own rule to the instances of the query before.
    Call(fn::ds_list_clear, self[list_inView]);
    Call(fn::instance_place_list, self[x], self[y], Obj(kMovingPlatforms), self[list_inView], false);
    self[listSize_inView] = Call(fn::ds_list_size, self[list_inView]);
    for (Val row = 0; Lt(row, self[listSize_inView]); row += 1) {
        for (auto inst : With(Call(fn::ds_list_find_value, self[list_inView], row))) {
            self[isInView] = 1;
            // A platform in the region but not yet spawned is marked in view and stays hidden.
            self[visible] = self[isSpawned];
        }
    }
    Call(fn::ds_list_clear, self[list_inView]);
    self[mask_index] = Spr(sStage_MaskSpawn);
    Call(fn::instance_place_list, self[x], self[y], Obj(kEnemy), self[list_inView], false);
    self[listSize_inView] = Call(fn::ds_list_size, self[list_inView]);
    twoPlayers = global[g::gameplay_Player_BothAlive];
    // Enemies count as facing two players only when both are alive and the game is neither
    // single-player nor tag-team.
    if (IsTrue(global[g::gameplay_Player_Single]) || IsTrue(global[g::option_Controls_Multiplayer_TagTeam])) twoPlayers = 0;
    for (Val row = 0; Lt(row, self[listSize_inView]); row += 1) {
        for (auto inst : With(Call(fn::ds_list_find_value, self[list_inView], row))) {
            self[isInView] = 1;
            Call(spawn_TimeIn, 0);
            // Enemies were hidden by the reset above, so one that is in the region but not spawned
            // stays hidden.
            if (IsTrue(self[isSpawned])) self[visible] = 1;
            self[isMultiplayer] = twoPlayers;
        }
    }
    self[inViewTimer] = 0;
}

// Everything far from the view is deactivated and everything near it
// activated; a fixed set of objects is kept alive.
void StageEndStep::DeactivationPass() {
    if (IsTrue(Call(fn::instance_exists, Obj(oMenu)))) {
        for (int32_t object : kRevivedOnMenu) Call(fn::instance_activate_object, Obj(object));
        Call(draw_HiddenObjects);
    }
    // The inner rectangle, in which everything is activated, is 960 by 720. With the view at 1000,
    // 500 it spans 680 to 1640 across and 140 to 860 down.
    Val x1 = viewX - 320;
    Val y1 = viewY - 360;
    Val width = 960;
    Val height = 720;
    Val x2 = x1 + width;
    Val y2 = y1 + height;
    // A hurt actor made this step still waits at its placeholder spot off the
    // room's corner for its set-up, which puts it where the player was
    // struck. Left to the region pass it would be deactivated there whenever
    // the view is away from that corner, its set-up would never run, and the
    // knocked-out player would stay in play unhanded-over (a second touch
    // then kills it). Such actors are kept active through the pass.
    std::vector<Val> awaitingSetUp;
    for (auto actor : With(Obj(oPlayer_Damage))) {
        if (Not(self[init])) awaitingSetUp.push_back(self[id]);
    }
    // A star is kept active by the important-objects list, but its four
    // trail pieces are plain effects made with it where it was created:
    // boss 3 makes its stars parked far outside the room. Left to the region
    // pass, the pieces would be deactivated there for good, the star could
    // never gather them around itself once it falls, and the stars would
    // fall without their trails. The pieces of a falling star are kept
    // active with it; those of a parked star rest with the region pass.
    std::vector<Val> starTrails;
    for (auto star : With(Obj(game::assets::oHazard_Star))) {
        if (Eq(self[speed_V], 0)) continue;
        for (int piece = 0; piece < kStarTrailPieces; ++piece) starTrails.push_back(self[starObject][piece]);
    }
    // The first false means that instances outside the rectangle are deactivated, and the last
    // true leaves out the manager. This rectangle is larger than the inner one: for a view at
    // 1000, 500 it spans 360 to 2920 and -220 to 2120. Instances between the two keep the state
    // they had, so one near an edge does not switch on and off with small camera moves.
    Call(fn::instance_deactivate_region, x1 - 320, y1 - 360, width + 960 + 640, height + 720 + 180 + 720, false, true);
    Call(fn::instance_activate_region, x1, y1, width, height, true);
    for (Val n = 0; Lt(n, self[targetActor_ArrayLength]); n += 1) {
        Val target = self[targetActor][n];
        // A loop over instances does not reach deactivated ones, so the whole family is woken
        // first and the far ones are then put back to sleep.
        Call(fn::instance_activate_object, target);
        if (Eq(global[g::keepActive], target)) continue;
        for (auto actor : With(target)) {
            bool overlaps = Gt(self[bbox_right], x1) && Lt(self[bbox_left], x2) && Gt(self[bbox_bottom], y1) && Lt(self[bbox_top], y2);
            // Spawned actors stay active outside the rectangle. DespawnEntry can then go on
            // counting their time away and send them back properly.
            if (!overlaps && Not(self[isSpawned]) && Not(self[globallyLoaded])) Call(fn::instance_deactivate_object, self[id]);
        }
    }
    // Skipped during a pause, since it would set animations moving while the game stands still.
    if (Not(paused)) {
        for (Val n = 0; Lt(n, self[targetObjectIndex_ArrayLength]); n += 1) {
            for (auto inst : With(self[targetObjectIndex][n])) {
                if (Eq(self[image_speed], 0)) self[image_speed] = Call(imageSpeed_Scale);
            }
        }
    }
    Call(activate_ImportantStuff);
    ResetOutsideInner(x1, y1, x2, y2);
    // These calls come after the steps that deactivate, so they have the last word: keepActive,
    // the actors waiting for set-up and the star pieces end the pass active. -1 means there is
    // nothing special to keep.
    if (Ne(global[g::keepActive], -1)) Call(fn::instance_activate_object, global[g::keepActive]);
    for (const Val& actor : awaitingSetUp) Call(fn::instance_activate_object, actor);
    for (const Val& piece : starTrails) Call(fn::instance_activate_object, piece);
    for (int32_t object : kKeptWithMargin) {
        for (auto inst : With(Obj(object))) Call(activate_ActorRegion);
    }
}

// Instances of object 686 outside the inner rectangle go back to their
// origins and are deactivated.
void StageEndStep::ResetOutsideInner(Val x1, Val y1, Val x2, Val y2) {
    for (auto inst : With(Obj(kReturnsToOrigin))) {
        // The comparisons are strict, so an instance that only touches the edge counts as outside:
        // with x1 at 680, a right side of exactly 680 is out.
        if (Gt(self[bbox_right], x1) && Lt(self[bbox_left], x2) && Gt(self[bbox_bottom], y1) && Lt(self[bbox_top], y2)) continue;
        Val despawned = self[despawns];
        if (IsTrue(self[globallyLoaded])) {
            // An instance whose origin is on screen is not sent back now, as the player would see
            // it appear there.
            bool originInView = Lt(viewX, self[origin_X]) && Lt(self[origin_X], viewX2) && Lt(viewY, self[origin_Y]) && Lt(self[origin_Y], viewY2);
            if (!originInView) {
                // despawns is forced to 1 only for the spawn_out call and then given its old value
                // again, so the setting the instance was placed with is kept.
                self[despawns] = 1;
                Call(spawn_out, 1);
                Call(spawn_in);
                self[despawns] = despawned;
            }
        } else {
            self[despawns] = 1;
            Call(spawn_out, 1);
            self[despawns] = despawned;
            self[isInView] = 1;
        }
        Call(fn::instance_deactivate_object, self[id]);
    }
}

// The calling instance lies in the in-view box.
bool StageEndStep::InPlainView() { return IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(oStage_InView))); }

// Wave 2, first: the spawned candidates of the last pass that have left the
// manager's region wait in list_despawnObjects.
void StageEndStep::DespawnCandidates() {
    if (IsTrue(Call(fn::ds_list_empty, self[listLast_spawnObjects]))) return;
    // This size still belongs to the previous pass, as does the list copied at its end. Setting
    // listSize_spawnObjects earlier in the wave would make the loop read the wrong number of rows.
    for (Val row = 0; Lt(row, self[listSize_spawnObjects]); row += 1) {
        for (auto inst : With(Call(fn::ds_list_find_value, self[listLast_spawnObjects], row))) {
            if (IsTrue(self[isSpawned]) && Not(Call(fn::place_meeting, self[x], self[y], manager))) Call(fn::ds_list_add, other[list_despawnObjects], self[id]);
        }
    }
}

// Wave 2, second: a waiting actor counts its time outside the region and is
// despawned when it reaches its limit; one back in the region leaves the list.
void StageEndStep::DespawnLoop() {
    if (IsTrue(Call(fn::ds_list_empty, self[list_despawnObjects]))) return;
    self[listSize_despawnObjects] = Call(fn::ds_list_size, self[list_despawnObjects]);
    for (Val row = 0; Lt(row, self[listSize_despawnObjects]); row += 1) {
        // True by default so that an entry whose instance is gone, and for which the loop in
        // DespawnEntry does not run, is dropped. DespawnEntry sets it to false only when it has
        // found an actor that must go on waiting.
        remove = true;
        DespawnEntry(Call(fn::ds_list_find_value, self[list_despawnObjects], row));
        if (IsTrue(remove)) Call(fn::ds_list_delete, self[list_despawnObjects], row);
    }
}

void StageEndStep::DespawnEntry(const In& entry) {
    for (auto inst : With(entry)) {
        // Leaves with remove still true: a globally loaded instance is taken off the list and not
        // despawned.
        if (IsTrue(self[globallyLoaded])) return;
        remove = false;
        if (IsTrue(Call(fn::place_meeting, self[x], self[y], manager))) {
            remove = true;
            // Time outside the region must be unbroken, so coming back clears what was counted.
            self[despawnTimer] = 0;
            return;
        }
        countDown = true;
        isLink = Eq(self[object_index], Obj(oMovement_SpawnLink));
        link = -4;
        if (IsTrue(isLink)) {
            link = self[id];
        } else if (IsTrue(self[isSpawnLinked])) {
            link = self[isSpawnLinked];
            // The link may be asleep far from the view, and the loop below would then pass over
            // it.
            Call(fn::instance_activate_object, link);
        }
        if (Ne(link, -4)) {
            countDown = false;
            for (auto owner : With(link)) {
                seen = 0;
                lastActor = -1;
                Val actors = self[list_actors];
                for (Val n = 0; Lt(n, Call(fn::ds_list_size, actors)); n += 1) {
                    for (auto actor : With(Call(fn::ds_list_find_value, actors, n))) {
                        // Only actors of type 2 or 6 can hold their group in play by being seen.
                        if (Ne(self[actorType], 2) && Ne(self[actorType], 6)) continue;
                        lastActor = self[id];
                        if (IsTrue(self[isSpawned]) && IsTrue(self[isInView])) seen += 1;
                    }
                }
                if (Eq(self[totalEnemies], 1) && IsTrue(self[noEnemyDespawn])) {
                    Of(lastActor)[isSpawnLinked] = -4;
                    Call(object_Destroy, 0);
                }
                // A linked group leaves as one. While one such actor is spawned and in view, or
                // the link itself lies in plain view, nobody in the group counts down.
                if (Gt(seen, 0)) {
                    countDown = false;
                } else if (InPlainView()) {
                    countDown = false;
                } else {
                    countDown = true;
                    self[despawnTimer] += 5;
                }
            }
        }
        if (Not(countDown)) return;
        // Wave 2 comes once in four frames of play and each visit adds 5. For an actor without a
        // link, a limit of 60 would be reached on the 12th visit, about 48 frames after leaving.
        self[despawnTimer] += 5;
        if (Lt(self[despawnTimer], self[despawnTimer_Max])) return;
        remove = true;
        Call(spawn_out, 1);
        if (IsTrue(isLink)) {
            Val actors = self[list_actors];
            for (Val n = 0; Lt(n, Call(fn::ds_list_size, actors)); n += 1) {
                for (auto actor : With(Call(fn::ds_list_find_value, actors, n))) Call(spawn_out, 1);
            }
        }
    }
}

// Wave 2, last: candidates under the manager that are out of plain view are
// put into play, a spawn link together with its actors.
void StageEndStep::SpawnLoop() {
    Call(fn::ds_list_clear, self[list_spawnObjects]);
    // Moving platforms, leaves and kSpeedFamily are searched with the in-view shape. The mask is
    // then changed for the second table and stays so after the method, so later collision tests
    // with the manager use the spawn shape until another pass sets it.
    self[mask_index] = Spr(sStage_MaskInView);
    for (int32_t object : kSpawnUnderInView) Call(fn::instance_place_list, self[x], self[y], Obj(object), self[list_spawnObjects], false);
    self[mask_index] = Spr(sStage_MaskSpawn);
    for (int32_t object : kSpawnUnderRegion) Call(fn::instance_place_list, self[x], self[y], Obj(object), self[list_spawnObjects], false);
    self[listSize_spawnObjects] = Call(fn::ds_list_size, self[list_spawnObjects]);
    for (Val row = 0; Lt(row, self[listSize_spawnObjects]); row += 1) {
        for (auto inst : With(Call(fn::ds_list_find_value, self[list_spawnObjects], row))) SpawnEntry();
    }
    Call(fn::ds_list_clear, self[listLast_spawnObjects]);
    // Keeps this pass's candidates for DespawnCandidates, which needs to know on the next wave 2
    // who was in the region and has left it.
    Call(fn::ds_list_copy, self[listLast_spawnObjects], self[list_spawnObjects]);
}

void StageEndStep::SpawnEntry() {
    if (IsTrue(self[isSpawned])) return;
    // Nothing is put into play where the player could see it appear, except while the room starts
    // or when the instance asks for it with ignoreOutView.
    if (Not(justStarted) && Not(self[ignoreOutView]) && InPlainView()) return;
    if (IsTrue(self[respawnTimer])) {
        // The timer drops only on passes that find the instance under the manager and allowed to
        // spawn. From 10 it goes to 5 and then 0, and the third such pass spawns it.
        self[respawnTimer] -= 5;
        return;
    }
    isLink = Eq(self[object_index], Obj(oMovement_SpawnLink));
    Call(spawn_TimeIn);
    if (IsTrue(self[isSpawnLinked])) {
        for (auto owner : With(self[isSpawnLinked])) {
            Val actors = self[list_actors];
            for (Val n = 0; Lt(n, Call(fn::ds_list_size, actors)); n += 1) {
                Val entry = Call(fn::ds_list_find_value, actors, n);
                // Actors of a group may lie outside the active region; without this the loop below
                // would not reach them and the group would enter play incomplete.
                Call(fn::instance_activate_object, entry);
                for (auto actor : With(entry)) {
                    if (IsTrue(self[isSpawned])) continue;
                    // The view test is made again for each actor, since the instance that set this
                    // off may be out of sight while another member of its group is not.
                    if (Not(justStarted) && Not(self[ignoreOutView]) && InPlainView()) continue;
                    Call(spawn_in, isLink);
                }
            }
            Call(spawn_in, isLink);
        }
        return;
    }
    if (IsTrue(self[spawningEffect])) {
        // Counts passes, not frames: from 3 the instance waits through two passes and enters play
        // on the third.
        self[spawningEffect] -= 1;
        if (IsTrue(self[spawningEffect])) return;
    }
    Call(spawn_in, isLink);
}

// ---- room end ----

KWL_EVENT(kwl_Object_oStage_Other_5) {
    // The count and the flag are what the next room's begin step starts from: entry frame 0 and
    // the opening work.
    global[g::frameCount_Room] = 0;
    global[g::room_JustStarted] = 1;
    global[g::Bonus_Collectibles] = 0;
    global[g::Bonus_Enemies] = 0;
    global[g::coins_Minigame_Total] = 0;
    Call(player_TeamOrder);
    Call(object_GarbageCollect);
    Call(fn::ds_list_destroy, self[list_despawnObjects]);
    Call(fn::ds_grid_destroy, self[grid_instances]);
    Call(sound_Ambience, undefined, undefined, 1, 1);
    self[sfx_Salamancer] = Call(sfx_Play, -1, 100, 0, 0, self[sfx_Salamancer]);
    self[sfx_Saws] = Call(sfx_Play, -1, 100, 0, 0, self[sfx_Saws]);
    // Deactivated instances are not reached by the loops below, so without this the far ones would
    // be passed over when the families are destroyed.
    Call(fn::instance_activate_all);
    for (int32_t object : kRoomEndFamilies) {
        for (auto inst : With(Obj(object))) Call(object_Destroy);
    }
}

// ---- the death and restart sequence ----

// Alarm 0: the death wipe and its delay (held while the game is paused).
KWL_EVENT(kwl_Object_oStage_Alarm_0) {
    for (auto boss : With(Obj(oCutscene_Boss6))) self[healthBarOff] = 1;
    Val sign = Sign(global[g::player_DiedTogether]);
    if (IsTrue(global[g::pause_All])) {
        self[alarm][0] = 1;
        // Moves the counter one further from 0 for each paused frame, in step with the alarm that
        // is set again for the next one. A value of 0 stays 0, because its sign is 0.
        global[g::player_DiedTogether] += sign;
        return;
    }
    // In this case a transition already exists, so it is reset and reused. Alarm 3 follows after
    // one frame instead of the full delay.
    if (Eq(global[g::isBonus], -1)) {
        global[g::isBonus] = 0;
        for (auto screen : With(Obj(oGUI_ScreenTransition))) {
            other[transition] = self[id];
            self[transitionPause] = 1;
            self[tBonusMask] = 0;
            self[progressX] = 0;
            self[progressY] = 0;
            self[drawOffset] = 0;
            self[transitionDir][1] = 0;
            self[transitionFrame][1] = 0;
        }
        Call(music_setTrack, 1, 0);
        self[alarm][3] = 1;
        return;
    }
    // 30 frames, or 24 when the hasty option is 1. Alarm 3 is set to the same number, so the wipe
    // and the next stage of the sequence stay together.
    Val delay = 30 - 6 * global[g::option_Gameplay_Hasty];
    if (Lt(global[g::mode_Solo], 3)) {
        self[transition] = Call(screenTransition, delay, undefined, 9999, Spr(kSpriteTransition), Spr(kSpriteTransition), undefined, undefined, 6, 6);
    }
    self[alarm][3] = delay;
    // Keeps the sign and sets the length 3 above the delay: a value of -5 becomes -33 with a delay
    // of 30.
    global[g::player_DiedTogether] = (delay + 3) * sign;
}

// Alarm 3: what the respawn must know of the death; a minigame loses a life
// instead.
KWL_EVENT_FRAME(kwl_Object_oStage_Alarm_3, StageAlarm3);

// Stands between the wipe and the restart. It writes down who was hurt while the player instances
// still hold that, since alarm 1 clears their flags, and then sets that alarm for the next step.
void StageAlarm3::Run() {
    if (Ne(global[g::mode_Minigame], 0)) {
        MinigameLifeLoss();
        return;
    }
    bool together = IsTrue(global[g::option_Controls_Multiplayer]) && Ge(global[g::array_Events][0], 2) && Eq(global[g::mode_Solo], 0) && Eq(global[g::option_Controls_Multiplayer_TagTeam], 0);
    if (IsTrue(Call(player_BothAlive)) || together) {
        global[g::player_DiedTogether] = 3;
    } else {
        global[g::player_LastDamaged][0] = self[kill_Target];
        global[g::player_LastDamaged][1] = Of(self[kill_Target])[player];
    }
    self[alarm][1] = 1;
}

// Alarm 1: the tag-team hand-over, then the room restarts (or the one-life
// run ends and the game returns to the title).
KWL_EVENT(kwl_Object_oStage_Alarm_1) {
    for (auto each : With(Obj(pPlayer))) {
        if (Not(self[isMultiplayer_Tag])) break;
        if (Not(self[isPlayer]) || Not(self[hasCompanion])) continue;
        // The hand-over is done for the first leading player with a companion, and the loop then
        // ends. The option is set in the partner's scope, so it names the partner: player 0 is
        // stored as 1 and player 1 as 2, which leaves 0 free to mean that tag-team is off.
        self[activePlayers] = 2;
        Call(tradeControl, 1, 0, 1);
        for (auto partner : With(self[otherPlayer])) {
            Call(player_ChangePlaces, 0);
            global[g::option_Controls_Multiplayer_TagTeam] = self[player] + 1;
        }
        Call(player_MultiplayerTagCheck);
        break;
    }
    if (Eq(global[g::mode_Solo], 3)) {
        // Set before the save, so that the saved game already holds the ended run.
        global[g::mode_Solo] = 4;
        Call(game_Save);
        for (auto each : With(Obj(pPlayer))) {
            Call(player_Checkpoint_Respawn);
            Call(player_SetCharacter);
        }
        Call(menu_ReturnToTitle);
    } else {
        for (auto each : With(Obj(pPlayer))) {
            // Has to come before isPlayer is cleared below, or no player would be recorded as
            // dead.
            if (IsTrue(self[isPlayer])) global[g::player_isDead][self[player]] = 1;
            self[isCompanion] = 0;
            self[hasCompanion] = 0;
            self[isPlayer] = 0;
            Call(set_Mount, -4);
        }
        global[g::player_HP] = 2;
        global[g::stageEvent] = 0;
        // A restart from a checkpoint keeps the flag; only a restart from the beginning clears it.
        if (Not(global[g::player_Checkpoint])) global[g::achievement_JumpFlag] = 0;
        Val restart = self[room];
        for (const auto& pair : kRestartRooms) {
            // A room that is not in the table restarts as itself. Room 116, for example, is
            // replaced by room 5, and the search stops at the first match.
            if (Eq(restart, pair[0])) {
                restart = Rm(pair[1]);
                break;
            }
        }
        Call(WarpTo, restart, 0, 0, 0);
    }
    Call(reset_Persistence);
}
