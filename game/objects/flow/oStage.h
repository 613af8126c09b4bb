// The stage manager's events that are told in several files: the begin step,
// the step, the end step and alarm 3 are frame classes whose sections live in
// oStage.cpp (the room's clock, activation and spawning, the death sequence)
// and oStage_Hud.cpp (chaos-mode effects, the ice floor, the HUD values, the
// GUI collectible animation and the minigame life loss).
#pragma once

#include "game/names/Names.h"

namespace stage {

inline Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
inline Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
inline Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }
inline Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

}  // namespace stage

using stage::Obj;
using stage::Rm;
using stage::Snd;
using stage::Spr;

struct StageBeginStep : kwl::Frame {
    Val entryFrame;  // frameCount_Room as it was at entry
    Val top;         // 90 pixels above the view's top edge
    Val pressed;
    Val jiggle;      // the jiggle modifier's check this frame (1 or -1)

    void Run();
    void OpeningFrames();
    void LateOpeningFrames();
    // Moth mode (oStage_Moth.cpp).
    void MothCoinSearch();
    void MothRoomExit();
    void AmbienceFade();
    bool PlayerPass();
    void SawSound();
    bool PauseInput();
    // Chaos mode (oStage_Hud.cpp).
    void ChaosEffects();
    void ChaosSizes();
    void ChaosVisibility();
    void Jiggle(bool horizontal);
    void JiggleReset();
};

struct StageStep : kwl::Frame {
    Val strength;   // the wind's strength this step
    Val direction;  // and its sign, 1 when calm

    void Run();
    void WindowChecks();
    void CoinSpawner();
    void StarCoinSlide();
    void Wind();
    void SharedFrames();
    void BuffColour();
    void WindStreaks();
    // Chaos mode (oStage_Hud.cpp).
    void ChaosWorld();
    void ChaosWeather();
    void ChaosMagnets();
    void ChaosSpriteSwap();
};

struct StageEndStep : kwl::Frame {
    Val paused;       // pause_All as read at the start of the event
    Val justStarted;  // room_JustStarted as read at the start of the event
    Val viewX, viewY, viewX2, viewY2;
    Val manager;      // the stage manager's instance
    Val wave;
    Val grid;
    Val count;
    Val twoPlayers;
    Val remove, countDown, isLink, link, seen, lastActor;

    void Run();
    void OverworldMarkers();
    void OpeningPass();
    void ObjectLayerList();
    void InViewMarking();
    void DepthList(const VarAt& list, const VarAt& size, const int32_t* objects, int n);
    void DeactivationPass();
    void ResetOutsideInner(Val x1, Val y1, Val x2, Val y2);
    void DespawnCandidates();
    void DespawnLoop();
    void DespawnEntry(const In& entry);
    void SpawnLoop();
    void SpawnEntry();
    bool InPlainView();
    // The ice floor, the debug views and the HUD (oStage_Hud.cpp).
    void IceAndDebug();
    void IceDecision();
    void IceValues();
    void HudValues();
    void StarCoins();
    void MinigameHud();
    void MinigameMarker(bool cannon);
    void MinigameTimer();
    void VersionText();
    void ModifierPrompt();
    void WindowFocus();
    void GuiCollectible();
    void GuiFlight();
    void GuiLanding();
    void GuiFlash();
    void CometAssembly();
};

struct StageAlarm3 : kwl::Frame {
    void Run();
    // A death in a minigame (oStage_Hud.cpp).
    void MinigameLifeLoss();
};
