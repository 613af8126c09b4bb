// The menu's begin step, kwl_Object_oMenu_Step_1: it owns all menu input.
// Each frame it follows the window focus, empties last frame's text queues,
// rebuilds the page when asked to (the page stack in selectionHistory, the
// rows from the page scripts, the row selected first), samples the menu
// flags of the menu's controller, turns held directions into repeated
// steps, moves the selection (wrapping at both ends, with the chaos-slot
// row between the last and the first row of a root page), changes the
// selected row's value, and handles confirm, cancel and pause: sub-pages
// are entered and left, switches flip, dialogs answer, and the menu closes.
// On a rebinding page left and right pick the binding column, clear empties
// the second column and confirm starts a capture, which the input object
// carries out.
//
// A page is known by the label key of the row that opened it. The history
// holds those keys as text, newest first, joined by the separator below;
// keys are compared by their text, so a number and its text match.
#include "game/names/Names.h"
#include "game/assets/Assets.h"
#include "game/objects/menu/oMenu.h"

using game::assets::kSoundMenuBack;
using game::assets::kSoundMenuBindingCleared;
using game::assets::kSoundMenuEnter;
using game::assets::kSoundMenuLeft;
using game::assets::kSoundMenuNext;
using game::assets::kSoundMenuOpen;
using game::assets::kSoundMenuOpenArcade;
using game::assets::kSoundMenuPrevious;
using game::assets::kSoundMenuRight;
using game::assets::kSoundMenuSwitchOff;
using game::assets::kSoundMenuSwitchOn;
using game::assets::kSoundRefusal;
using game::assets::oCutscene_Title;
using game::assets::oGUI_ChaosMode;
using game::assets::s61;

namespace {

using kwl::Val;

// The separator of the page keys in selectionHistory.
#define MENU_SEPARATOR "-|||-"

// Menu types.
constexpr int kOptionsMenu = 0;
constexpr int kRetryDialog = 1;
constexpr int kJukebox = 3;
constexpr int kGallery = 4;
constexpr int kScoreboard = 5;
constexpr int kRandomizer = 6;
// From this depth the gallery's pages are no two-choice pages.
constexpr int kGalleryDeepPages = 8;

// Root pages by menu: the title screen, the overworld's hub, the area map,
// the retry dialog, the controls page opened on its own.
constexpr int kTitleRoot = 0;
constexpr int kHubRoot = 1;
constexpr int kMapRoot = 3;
constexpr int kRetryPage = 73;
constexpr int kControlsPage = 70;
constexpr int kEmptyPage = 74;

// Row keys with an action of their own.
constexpr int kResume = 100;
constexpr int kNo = 81;
constexpr int kYes = 80;
constexpr int kStart = 91;
constexpr int kReload = 93;
constexpr int kQuit = 94;
constexpr int kOptions = 131;
constexpr int kChaos = 250;
constexpr int kControls = 132;
constexpr int kKeyboard = 133;
constexpr int kController = 134;
constexpr int kVideo = 170;
constexpr int kAudio = 180;
constexpr int kGameplay = 190;
constexpr int kMultiplayer = 210;
constexpr int kAssists = 230;
constexpr int kDebug = 3;
constexpr int kRestartStage = 101;
constexpr int kRestartBonus = 102;
constexpr int kRestartMinigame = 103;
constexpr int kRestartCheckpoint = 104;
constexpr int kSkipStage = 105;
constexpr int kResetControls = 164;
constexpr int kExitBonus = 260;
constexpr int kExitMinigame = 261;
constexpr int kExitStage = 262;
constexpr int kExitArea = 263;
constexpr int kQuitToTitle = 264;
constexpr int kFullscreen = 171;
constexpr int kVsync = 172;

// Value rows by key: chaos capacity and frequency, the randomizer seed,
// screen shake, stick sensitivity.
constexpr int kChaosCapacity = 253;
constexpr int kChaosFrequency = 254;
constexpr int kSeed = 110;
constexpr int kScreenShake = 199;
constexpr int kStickSensitivity = 140;

// The keys that enter a sub-page, and the two-choice pages.
constexpr int kSubPageKeys[] = {kOptions,      kRestartStage,      kRestartBonus,  kRestartMinigame, kRestartCheckpoint,
                                kSkipStage,    kControls,          kKeyboard,      kController,      kResetControls,
                                kVideo,        kAudio,             kGameplay,      kMultiplayer,     kAssists,
                                kDebug,        kChaos,             kExitBonus,     kExitMinigame,    kExitStage,
                                kExitArea,     kQuitToTitle};
constexpr int kDialogPages[] = {kRestartStage, kRestartBonus, kRestartMinigame, kRestartCheckpoint, kSkipStage,
                                kExitBonus,    kExitMinigame, kExitStage,       kExitArea,          kQuitToTitle,
                                kResetControls};

// Delays of the ways out, in frames.
constexpr int kQuitFrames = 60;
constexpr int kReloadFrames = 18;
// The gain of the opening sound.
constexpr double kOpenGain = 0.4;
// Bounds of the value rows.
constexpr int kSeedWrap = 10000;
constexpr int kSeedMax = 9999;
constexpr int kSeedStepsPerGrowth = 20;
constexpr int kSeedMaxMultiplier = 250;
constexpr int kPercentMax = 10;
constexpr int kScreenSizeMin = 1;
constexpr int kScreenSizeMax = 6;
constexpr int kLanguageMax = 17;
constexpr int kDeviceMax = 1;
constexpr int kFontMax = 3;
constexpr int kCapacityMax = 5;
constexpr int kFrequencyMax = 9;
// Feedback of a change: the shake in pixels, the squish of a switch.
constexpr int kShake = 4;
constexpr int kShakePreview = 2;
constexpr double kImpactPreview = 2.35;
constexpr double kSquishX = 1.4;
constexpr double kSquishY = 0.6;
// The centre of the GUI and the chaos HUD's margins.
constexpr int kGuiCentreX = 160;
constexpr int kChaosMargin = 10;
// The label edge at rest, and its shift with the larger font families.
constexpr int kLabelX = 62;
constexpr int kLabelXCentred = 160;
constexpr int kLargeFontShift = 35;
constexpr int kLargeFontRows = 4;

struct MenuBeginStep : kwl::Frame {
    using kwl::Frame::Frame;

    // This frame's presses, summed over the controller's instances.
    Val left, right, up, down, confirm, cancel, pauseIn, clear, total;
    // The horizontal and vertical input codes, and the frame's flags.
    Val codeH, codeV, moved, sound, enter;
    // The selected row's key, the page key of a rebuild, the repeat
    // threshold.
    Val key, pageKey, threshold;
    bool twoChoice = false;

    static Val Text(kwl::Frame& f, const Val& v) { return f.Call(fn::string, "{0}"_s, v); }
    // Page keys compare by their text: the history holds them as text.
    bool SameKey(const Val& a, const Val& b) { return Eq(Text(*this, a), Text(*this, b)); }
    bool KeyIn(const Val& k, const int* keys, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            if (SameKey(k, keys[i])) return true;
        }
        return false;
    }
    bool TypeIs(int type) { return Eq(self[menuType], type); }
    bool ArcadePage() { return TypeIs(kGallery) || TypeIs(kJukebox) || TypeIs(kScoreboard); }

    void Run() {
        Val focus = Call(fn::window_has_focus);
        if (Ne(focus, self[windowFocus])) {
            self[windowFocus] = focus;
            Call(clear_Surface_Text, 0);
        }
        Call(text_Variables, global[g::room_JustStarted] + 9999, undefined);
        // Quitting or closing: no input any more.
        if (Gt(self[alarm][0], 0) || Gt(self[alarm][1], 0)) {
            self[flushText] = 1;
            return;
        }
        if (Eq(self[rebind], -1)) self[rebindSlot] = 0;
        if (IsTrue(self[openSound])) {
            bool arcade = ArcadePage() || TypeIs(kRandomizer);
            Call(sound_Menu, AssetRef(REF_SOUND, arcade ? kSoundMenuOpenArcade : kSoundMenuOpen), 1, 1, undefined,
                 kOpenGain);
            self[openSound] = 0;
        }
        ChaosLayout();
        if (Not(self[centerMenu]) && Not(self[menuHorizontal])) {
            if (Gt(Call(font_Set, 2), kLargeFontRows)) {
                global[g::fontMenuOffset] = kLargeFontShift;
                if (Eq(self[xx], kLabelX)) self[xx] = kLabelX - kLargeFontShift;
            } else {
                global[g::fontMenuOffset] = 0;
                self[xx] = kLabelX;
            }
        }
        // A capture owns the input, and a lock-out runs down.
        if (IsTrue(self[rebindActive]) || IsTrue(self[menuInputLockout])) {
            if (Gt(self[menuInputLockout], 0)) self[menuInputLockout] -= 1;
            return;
        }
        if (IsTrue(global[g::pause_All])) Call(pauseSet, 1, 0);
        if (Ne(self[currentSelection_Delay], -1)) {
            self[currentSelection] = self[currentSelection_Delay];
            self[currentSelection_Delay] = -1;
        }
        key = SelectedKey();
        if (IsTrue(self[refresh])) Rebuild();
        // A purchase's coin transfer holds the input for each of its steps,
        // the one that takes the last coins too.
        const bool paying = Gt(self[starSteal], 0);
        MenuGallery_Transfer(*this);
        if (TypeIs(kGallery)) MenuGallery_ZoomBack(*this);
        Sample(paying);
        HoldRepeat();
        ConfirmAndCancel();
        EndOfFrame();
    }

    Val SelectedKey() { return self[option][self[selectedOption]]; }

    // Every chaos-mode HUD centres its slots.
    void ChaosLayout() {
        Val capacity = global[g::option_Chaos_Capacity];
        for (auto hud : With(AssetRef(REF_OBJECT, oGUI_ChaosMode))) {
            if (!Has(self, spriteSize)) continue;
            self[centerDistance] = kGuiCentreX - Call(fn::floor, self[spriteSize] * (capacity - 1) * 0.5) -
                                   kChaosMargin - (capacity - 1) * 0.5;
        }
    }

    // ---- the page rebuild ----

    void Rebuild() {
        if (Eq(self[refresh], 2)) self[flushText] = 1;
        self[selectedOption] = 0;
        self[refresh] = 0;
        Val split = Call(fn::string_split, Call(fn::string, "{0}" MENU_SEPARATOR ""_s, self[selectionHistory]),
                         MENU_SEPARATOR ""_s);
        self[selectionSplit] = split;
        pageKey = self[selectionSplit][self[cancelled]];
        if (IsTrue(self[cancelled])) PopHistory();
        self[menuHorizontal] = 0;
        Call(menu_ResetOptions);
        if (TypeIs(kJukebox)) Call(menu_Jukebox_String);
        if (TypeIs(kScoreboard)) Call(menu_Scoreboard_String);
        if (TypeIs(kRandomizer)) Call(menu_Options_Randomizer);
        if (TypeIs(kOptionsMenu) || TypeIs(kRetryDialog)) {
            if (Eq(self[menuDepth], 0)) RootPage();
            if (Eq(self[menu], kRetryPage) || Eq(self[menu], kControlsPage)) pageKey = self[menu];
            if (Ge(self[menu], kRestartStage) && Le(self[menu], kSkipStage)) self[option][0] = kResume;
        }
        self[centerMenu] = 0;
        if (!TypeIs(kGallery)) {
            if (Ne(self[menuDepth], 0) || SameKey(pageKey, kRetryPage) || SameKey(pageKey, kControlsPage)) {
                self[xx] = kLabelX - global[g::fontMenuOffset];
                self[align] = 0;
                FillPage();
            } else if (TypeIs(kRandomizer)) {
                self[xx] = kLabelX - global[g::fontMenuOffset];
                self[align] = 0;
            } else {
                self[centerMenu] = 1;
            }
        }
        if (IsTrue(self[menuHorizontal]) || IsTrue(self[centerMenu])) {
            self[xx] = kLabelXCentred;
            self[align] = 1;
        }
        if (IsTrue(self[cancelled]) || Ne(self[forceSelection], 0)) {
            Val find = self[selectionSplit][0];
            if (Ne(self[forceSelection], 0)) {
                find = self[forceSelection];
                self[forceSelection] = 0;
            }
            const int total = ToInt(self[totalOptions]);
            int row = 0;
            while (!SameKey(self[option][row], find)) {
                row += 1;
                if (row > total) {
                    row = 0;
                    break;
                }
            }
            self[selectedOption] = row;
        }
        self[cancelled] = 0;
        Call(menu_OptionsFilled);
    }

    // After a step back the newest page key leaves the history.
    void PopHistory() {
        Val history = ""_s;
        const int count = ToInt(Call(fn::array_length, self[selectionSplit]));
        for (int i = 1; i < count; ++i) {
            Val piece = self[selectionSplit][i];
            if (Eq(piece, ""_s)) break;
            history = Eq(history, ""_s) ? piece : Call(fn::string, "{0}" MENU_SEPARATOR "{1}"_s, history, piece);
        }
        self[selectionHistory] = history;
    }

    void Row(int& at, int rowKey) { self[option][at++] = rowKey; }

    // The rows of the root page the menu opened on.
    void RootPage() {
        int at = 0;
        Val m = self[menu];
        bool chaos = IsTrue(global[g::mode_Chaos]);
        if (Eq(m, kTitleRoot)) {
            Row(at, kStart);
            Row(at, kOptions);
            Row(at, kReload);
            if (Eq(global[g::_platform], "PC"_s)) Row(at, kQuit);
        } else if (Eq(m, kHubRoot)) {
            Row(at, kResume);
            Row(at, kOptions);
            if (chaos) Row(at, kChaos);
            Row(at, kQuitToTitle);
        } else if (Eq(m, kMapRoot)) {
            Row(at, kResume);
            Row(at, kOptions);
            if (chaos) Row(at, kChaos);
            if (Not(Call(isOverworldRoom, undefined)) || IsTrue(global[g::option_Debug])) Row(at, kExitArea);
            Row(at, kQuitToTitle);
        } else if (Eq(m, kRetryPage) || Eq(m, kControlsPage)) {
            // Filled as a sub-page by its key.
        } else if (Ge(m, kRestartStage) && Le(m, kSkipStage)) {
            Row(at, kResume);
        } else {
            StageRoot(at, chaos);
        }
    }

    // The pause menu of a stage.
    void StageRoot(int& at, bool chaos) {
        bool stagePart = Not(global[g::isBonus]) || IsTrue(global[g::isBoss]);
        bool minigame = Ne(global[g::mode_Minigame], 0);
        Val here = self[room];
        bool plainStage = Eq(Call(overworld_HutToStage, here), -4) && Ne(here, AssetRef(REF_ROOM, s61));
        Row(at, kResume);
        if (stagePart) {
            if (!minigame) {
                if (IsTrue(global[g::player_Checkpoint])) Row(at, kRestartCheckpoint);
                Row(at, kRestartStage);
                if (IsTrue(global[g::option_Assist_StageSkip]) && Gt(global[g::stageType_OnEntry], 3) && plainStage) {
                    Row(at, kSkipStage);
                }
            } else {
                Row(at, kRestartMinigame);
            }
        } else {
            Row(at, kRestartBonus);
        }
        Row(at, kOptions);
        if (chaos) Row(at, kChaos);
        if (stagePart) {
            if (minigame) {
                Row(at, kExitMinigame);
            } else if (plainStage) {
                Row(at, kExitStage);
            } else if (Not(Call(isOverworldRoom, undefined))) {
                Row(at, kExitArea);
            }
        } else {
            Row(at, kExitBonus);
        }
        Row(at, kQuitToTitle);
    }

    // A sub-page filled by its page key; a key that names no page sends the
    // menu back to its root page on the next frame.
    void FillPage() {
        Val k = pageKey;
        if (SameKey(k, kRetryPage)) {
            Call(menu_Retry);
        } else if (SameKey(k, kControlsPage)) {
            Call(menu_Options_Controls, 1);
        } else if (KeyIn(k, kDialogPages, std::size(kDialogPages))) {
            Call(menu_AreYouSure);
        } else if (SameKey(k, kOptions)) {
            Call(menu_Options);
        } else if (SameKey(k, kChaos)) {
            Call(menu_Options_Chaos);
        } else if (SameKey(k, kControls)) {
            Call(menu_Options_Controls, undefined);
        } else if (SameKey(k, kKeyboard)) {
            Call(menu_Options_Controls_Keyboard);
        } else if (SameKey(k, kController)) {
            Call(menu_Options_Controls_Controller);
        } else if (SameKey(k, kVideo)) {
            Call(menu_Options_Video);
        } else if (SameKey(k, kAudio)) {
            Call(menu_Options_Audio);
        } else if (SameKey(k, kGameplay)) {
            Call(menu_Options_Gameplay);
        } else if (SameKey(k, kMultiplayer)) {
            Call(menu_Options_Multiplayer);
        } else if (SameKey(k, kAssists)) {
            Call(menu_Options_Assists);
        } else if (SameKey(k, kDebug)) {
            Call(menu_Options_Debug);
        } else if (SameKey(k, kEmptyPage)) {
            // A page with no rows.
        } else {
            self[menuDepth] = 0;
            self[refresh] = 1;
        }
    }

    // ---- input ----

    void Sample(bool paying) {
        left = right = up = down = confirm = cancel = pauseIn = clear = total = 0;
        if (Not(self[isExiting]) && !paying) {
            for (auto controller : With(self[menuController])) {
                left += self[act_Menu_Left];
                right += self[act_Menu_Right];
                up += self[act_Menu_Up];
                down += self[act_Menu_Down];
                Val cooldown = other[cooldown_Confirm];
                if (Ne(cooldown, 0)) {
                    other[cooldown_Confirm] = cooldown - Sign(cooldown);
                } else {
                    confirm += self[act_Confirm];
                    cancel += self[act_Cancel];
                }
                pauseIn += self[act_Pause];
                clear += self[act_ClearBinding];
            }
        }
        self[menuWrap] = 1;
        moved = 0;
        sound = 0;
        twoChoice = IsTrue(self[menuHorizontal]) && !(TypeIs(kGallery) && Ge(self[menuDepth], kGalleryDeepPages));
        if (twoChoice) {
            self[menuInputHold][1] = 2;
            pauseIn = 0;
        }
        codeH = left * 1000 + right * 100;
        codeV = up * 10 + down;
        if (Ne(codeV, 0)) {
            codeH = 0;
            left = 0;
            right = 0;
        }
    }

    void HoldRepeat() {
        if (Le(self[menuActive], 2)) {
            self[menuInputHold][1] = 2;
            self[menuInputHold][2] = 2;
            self[menuActive] += 1;
        } else {
            if (Ne(codeH, self[lastInputH])) {
                self[menuInputHold][1] = -1;
                self[randomizer_HoldCount] = 0;
                self[randomizer_HoldMultiplier] = 1;
            }
            if (Ne(codeV, self[lastInputV])) self[menuInputHold][2] = -1;
        }
        threshold = SameKey(key, kSeed) ? Val(self[menuInputHold_Min] - 3) : Val(self[menuInputHold_Min]);
        Val h = self[menuInputHold][1];
        Val v = self[menuInputHold][2];
        Val most = self[menuInputHold_Max];
        bool step = Eq(h, threshold) || Eq(h, most) || Eq(v, threshold) || Eq(v, most) ||
                    (twoChoice && Ne(codeH, self[lastInputH]) && Ne(h, 2));
        if (step) {
            if (TypeIs(kJukebox)) MenuJukebox_Move(*this, left, right, up, down, codeH, codeV);
            if (TypeIs(kScoreboard)) MenuScoreboard_Move(*this, left, right, up, down, codeH, codeV);
            if (TypeIs(kGallery)) MenuGallery_Move(*this, left, right, up, down, codeH, codeV);
            Navigate();
            ChangeValue();
        }
        self[lastInputH] = codeH;
        self[lastInputV] = codeV;
        MenuGallery_FigureSetUp(*this);
        for (int i = 1; i <= 2; ++i) {
            if (Gt(self[menuInputHold][i], 0.5)) self[menuInputHold][i] -= 1;
        }
    }

    // ---- navigation ----

    void ChaosSlots(int slot) {
        for (auto hud : With(AssetRef(REF_OBJECT, oGUI_ChaosMode))) self[menuSlot] = slot;
    }
    // At a wrap the chaos-slot row is passed through on a root page with a
    // filled slot.
    void ChaosPass() {
        if (Eq(self[menuDepth], 0) && IsTrue(Call(menu_ChaosChecksum))) {
            self[chaosMenu] = self[chaosMenu] * -global[g::mode_Chaos];
        }
    }

    void Navigate() {
        bool horizontal = IsTrue(self[menuHorizontal]);
        bool previous = (!horizontal && IsTrue(up) && Not(down)) || (horizontal && IsTrue(left) && Not(right));
        bool next = (!horizontal && IsTrue(down) && Not(up)) || (horizontal && IsTrue(right) && Not(left));
        if (previous) {
            self[last_SelectedOption] = self[selectedOption];
            self[selectedOption] -= 1;
            moved = 1;
            sound = 1;
            if (Lt(self[selectedOption], 0) || IsTrue(self[chaosMenu])) {
                self[selectedOption] = self[totalOptions];
                ChaosPass();
                if (IsTrue(self[chaosMenu])) {
                    ChaosSlots(0);
                } else {
                    ChaosSlots(-1);
                    while (Eq(SelectedKey(), ""_s) && Gt(self[selectedOption], 0)) self[selectedOption] -= 1;
                }
            }
            Call(sound_Menu, AssetRef(REF_SOUND, kSoundMenuPrevious), sound);
        }
        if (next) {
            self[last_SelectedOption] = self[selectedOption];
            self[selectedOption] += 1;
            moved = 1;
            sound = 1;
            if (Gt(self[selectedOption], self[totalOptions]) || Eq(SelectedKey(), ""_s)) {
                self[selectedOption] = self[totalOptions];
                ChaosPass();
                if (IsTrue(self[chaosMenu])) {
                    ChaosSlots(0);
                } else {
                    ChaosSlots(-1);
                    self[selectedOption] = 0;
                }
            }
            Call(sound_Menu, AssetRef(REF_SOUND, kSoundMenuNext), sound);
        }
        if (IsTrue(moved)) {
            self[text_FadeIn] = 0;
            self[text_FadeOut] = 1;
            self[text_PulseValue] = self[text_Pulse_Min];
            self[text_Pulse_Direction] = 1;
            self[xBounceTimer] = self[xBounceTimer_Max];
        }
    }

    // ---- value changes ----

    void ChangeValue() {
        if (IsTrue(self[menuHorizontal]) || Ne(codeV, 0) || Eq(codeH, 0)) return;
        if (IsTrue(self[chaosMenu])) {
            ChaosSlotChange();
            return;
        }
        if (Ne(self[rebind], -1)) {
            // The rebinding page: left and right pick the column.
            if (IsTrue(left) && Ne(self[rebindSlot], 0)) {
                self[rebindSlot] = 0;
                Call(sound_Menu, AssetRef(REF_SOUND, kSoundMenuPrevious), 1);
            }
            if (IsTrue(right) && Eq(self[rebindSlot], 0)) {
                self[rebindSlot] = 1;
                Call(sound_Menu, AssetRef(REF_SOUND, kSoundMenuNext), 1);
            }
            return;
        }
        Val rowKey = SelectedKey();
        if (IsTrue(left)) {
            Step(rowKey, -1);
            Call(sound_Menu, AssetRef(REF_SOUND, kSoundMenuLeft), sound);
        }
        if (IsTrue(right)) {
            Step(rowKey, 1);
            Call(sound_Menu, AssetRef(REF_SOUND, kSoundMenuRight), sound);
        }
        if (SameKey(rowKey, kScreenShake)) Call(screenShake, self[selectionShakeX] * 2, 1);
    }

    void ChaosSlotChange() {
        for (auto hud : With(AssetRef(REF_OBJECT, oGUI_ChaosMode))) {
            Val filled = Call(menu_ChaosChecksum);
            if (!Gt(filled, 1)) continue;
            if (IsTrue(left)) {
                self[menuSlot] -= 1;
                Call(sound_Menu, AssetRef(REF_SOUND, kSoundMenuPrevious), 1);
            }
            if (IsTrue(right)) {
                self[menuSlot] += 1;
                Call(sound_Menu, AssetRef(REF_SOUND, kSoundMenuNext), 1);
            }
            if (Lt(self[menuSlot], 0)) self[menuSlot] = filled - 1;
            if (Gt(self[menuSlot], filled - 1)) self[menuSlot] = 0;
        }
    }

    // The value of the selected row of one kind, -1 when the row is not of
    // that kind.
    Val ValueOf(const kwl::Var& kind) { return self[kind][self[selectedOption]]; }
    void SetValue(const kwl::Var& kind, const Val& value) { self[kind][self[selectedOption]] = value; }
    // Steps the row's value of one kind by dir when within [low, high]'s
    // open side; gives whether it moved.
    bool Bounded(const kwl::Var& kind, int dir, double low, double high) {
        Val v = ValueOf(kind);
        if (Eq(v, -1)) return false;
        if (dir < 0 ? !Gt(v, low) : !Lt(v, high)) return false;
        SetValue(kind, v + dir);
        return true;
    }
    void Squish() {
        self[selectionSquishX] = kSquishX;
        self[selectionSquishY] = kSquishY;
    }

    // One left (dir -1) or right (dir 1) step of every kind the row holds.
    void Step(const Val& rowKey, int dir) {
        const int sel = ToInt(self[selectedOption]);
        if (sel >= ToInt(self[totalOptions])) return;
        Val k = rowKey;
        if (Ne(ValueOf(number), -1)) {
            if (SameKey(k, kSeed)) {
                Seed(dir);
            } else if ((SameKey(k, kChaosCapacity) && Bounded(number, dir, 1, kCapacityMax)) ||
                       (SameKey(k, kChaosFrequency) && Bounded(number, dir, 1, kFrequencyMax))) {
                self[selectionShakeX] = kShake;
                Call(menu_ApplySetting, k, ValueOf(number), undefined);
                sound = 1;
            }
        }
        if (Ne(ValueOf(percent), -1)) Percent(k, dir);
        if (Bounded(screenSize, dir, kScreenSizeMin, kScreenSizeMax)) {
            self[selectionShakeX] = kShake * dir;
            Call(menu_ApplySetting, k, ValueOf(screenSize), 1);
            sound = 1;
        }
        if (Bounded(language, dir, 0, kLanguageMax)) {
            Squish();
            Call(menu_ApplySetting, k, ValueOf(language), undefined);
            sound = 1;
            self[last_currentSelection] = -1;
        }
        if (Bounded(device, dir, 0, kDeviceMax)) {
            Squish();
            Call(menu_ApplySetting, k, ValueOf(device), undefined);
            sound = 1;
        }
        if (Bounded(controllerFont, dir, 0, kFontMax)) {
            self[selectionShakeX] = kShake * dir;
            Call(menu_ApplySetting, k, ValueOf(controllerFont), undefined);
            sound = 1;
        }
        if (Ne(ValueOf(playerOrder), -1)) {
            // The order only swaps: left from the second order, right from
            // the first, and never while the players may not trade places.
            bool allowed = Eq(global[g::option_Controls_Multiplayer_Order], dir < 0 ? 1 : 0) &&
                           Not(Call(menu_LockSetting_MultiplayerOrder));
            if (allowed) {
                Squish();
                SetValue(playerOrder, ValueOf(playerOrder) + dir);
                Call(menu_ApplySetting, k, ValueOf(playerOrder), undefined);
                sound = 1;
            } else {
                Call(sound_Menu, AssetRef(REF_SOUND, kSoundRefusal), 1);
            }
        }
    }

    // The randomizer seed wraps within 0 to 9999; a held direction steps
    // faster every twenty steps.
    void Seed(int dir) {
        self[selectionShakeX] = kShake;
        self[randomizer_HoldCount] += 1;
        if (Gt(self[randomizer_HoldCount], kSeedStepsPerGrowth)) {
            self[randomizer_HoldCount] = 0;
            self[randomizer_HoldMultiplier] =
                Clamp(self[randomizer_HoldMultiplier] * 10, 0, kSeedMaxMultiplier);
        }
        Val v = ValueOf(number) + self[randomizer_HoldMultiplier] * dir;
        if (Lt(v, 0)) v += kSeedWrap;
        if (Gt(v, kSeedMax)) v -= kSeedWrap;
        SetValue(number, v);
        Call(menu_ApplySetting, kSeed, v, undefined);
        sound = 2;
    }

    void Percent(const Val& k, int dir) {
        Val v = ValueOf(percent);
        bool shake = SameKey(k, kScreenShake);
        if (dir < 0) {
            if (!Gt(v, 0)) return;
            sound = 1;
            if (shake) {
                self[selectionShakeX] = -kShakePreview;
                Call(screenshake_Impact, -kImpactPreview, 0);
            } else {
                self[selectionShakeX] = -kShake;
            }
            v -= 1;
            // The stick sensitivity never goes below one tenth.
            if (SameKey(k, kStickSensitivity) && Eq(v, 0)) {
                v = 1;
                self[selectionShakeX] = 0;
                sound = 0;
            }
        } else {
            if (!Lt(v, kPercentMax)) return;
            if (shake) {
                self[selectionShakeX] = kShakePreview;
                Call(screenshake_Impact, kImpactPreview, 0);
            } else {
                self[selectionShakeX] = kShake;
            }
            v += 1;
            sound = 1;
        }
        SetValue(percent, v);
        Call(menu_ApplySetting, k, v, undefined);
    }

    // A switch row flips on confirm.
    void Switch(const Val& k) {
        if (Ge(self[selectedOption], self[totalOptions])) return;
        Val v = ValueOf(toggle);
        if (Eq(v, -1)) return;
        Squish();
        if (SameKey(k, kVsync)) self[effectDelay] = 1;
        if (IsTrue(v)) {
            SetValue(toggle, 0);
            Call(sound_Menu, AssetRef(REF_SOUND, kSoundMenuSwitchOff), 1);
        } else {
            SetValue(toggle, 1);
            Call(sound_Menu, AssetRef(REF_SOUND, kSoundMenuSwitchOn), 1);
        }
        Call(menu_ApplySetting, k, ValueOf(toggle), undefined);
    }

    // ---- confirm, cancel and pause ----

    void ConfirmAndCancel() {
        key = SelectedKey();
        if (Not(self[chaosMenu])) {
            if (Ne(clear, 0) && Ne(self[rebind], -1)) ClearBinding();
            if (Ne(confirm, 0)) Confirm();
        }
        if (Ne(cancel, 0) || Ne(pauseIn, 0)) Cancel();
    }

    // Only the second column can be emptied from the menu.
    void ClearBinding() {
        if (Eq(self[rebindSlot], 1)) {
            Call(inputs_Rebind, -1, self[rebindSlot] + self[rebind] * 2, key);
            Call(sound_Menu, AssetRef(REF_SOUND, kSoundMenuBindingCleared), undefined);
            cancel = 0;
            confirm = 0;
        } else {
            Call(sound_Menu, AssetRef(REF_SOUND, kSoundRefusal), undefined);
        }
    }

    void Confirm() {
        self[cooldown_Confirm] = 1;
        cancel = 0;
        if (TypeIs(kJukebox)) MenuJukebox_Confirm(*this);
        if (TypeIs(kScoreboard)) MenuScoreboard_Confirm(*this);
        if (TypeIs(kGallery)) MenuGallery_Confirm(*this);
        if (ArcadePage()) return;
        self[menuActive] = 0;
        enter = 0;
        bool exiting = IsTrue(self[isExiting]);
        if (Ne(self[rebind], -1)) {
            if (Not(self[rebindActive])) {
                self[rebindActive] = 1;
                Call(sound_Menu, AssetRef(REF_SOUND, kSoundMenuEnter), 1);
            }
        } else if (SameKey(key, kResume) || SameKey(key, kNo)) {
            cancel = 1;
        } else if (SameKey(key, kYes)) {
            if (!exiting) {
                self[delayedOutcome] = 1;
                cancel = 1;
                if (TypeIs(kRetryDialog)) self[isExiting] = 1;
            }
        } else if (SameKey(key, kStart)) {
            cancel = 1;
            if (!TypeIs(kRandomizer) && !exiting) {
                Call(fn::instance_create_depth, 0, 0, 1, AssetRef(REF_OBJECT, oCutscene_Title));
                self[isExiting] = 1;
            }
        } else if (SameKey(key, kReload)) {
            cancel = 1;
            if (!exiting) {
                self[alarm][3] = kReloadFrames;
                self[isExiting] = 1;
            }
        } else if (SameKey(key, kQuit)) {
            cancel = 1;
            if (!exiting) {
                self[alarm][0] = kQuitFrames;
                self[isExiting] = 1;
                Call(screenTransition, undefined, undefined, 9999, undefined, undefined, undefined, undefined,
                     undefined, undefined, undefined, undefined, undefined, undefined, undefined, undefined, undefined);
            }
        } else if (KeyIn(key, kSubPageKeys, std::size(kSubPageKeys))) {
            enter = 1;
        }
        if (Ne(cancel, 0) || Ne(pauseIn, 0)) confirm = -1;
        if (IsTrue(enter)) {
            self[menuDepth] += 1;
            self[refresh] = 1;
            Call(clear_Surface_Text, 0);
            self[currentSelection_Delay] = key;
            if (Eq(self[selectionHistory], ""_s)) {
                self[selectionHistory] = Call(fn::string, "{0}"_s, key);
            } else {
                self[selectionHistory] = Call(fn::string, "{0}" MENU_SEPARATOR "{1}"_s, key, self[selectionHistory]);
            }
            Call(sound_Menu, AssetRef(REF_SOUND, kSoundMenuEnter), 1);
        } else {
            Switch(key);
        }
    }

    void Cancel() {
        self[cooldown_Confirm] = 1;
        self[menuActive] = 0;
        // A capture started this frame keeps the page.
        if (IsTrue(self[rebindActive])) return;
        self[rebind] = -1;
        if (Eq(confirm, -1)) {
            Call(sound_Menu, AssetRef(REF_SOUND, kSoundMenuEnter), 1);
            if (IsTrue(self[delayedOutcome])) {
                Call(menu_Outcome, self[currentSelection]);
                self[delayedOutcome] = 0;
            }
        } else if (!(Eq(global[g::stageType], 0) && Eq(self[menuDepth], 0))) {
            Call(sound_Menu, AssetRef(REF_SOUND, kSoundMenuBack), 1);
        }
        Val split = Call(fn::string_split, Call(fn::string, "{0}" MENU_SEPARATOR ""_s, self[selectionHistory]),
                         MENU_SEPARATOR ""_s);
        self[heading] = split;
        self[currentSelection] = self[heading][1];
        // In a stage the pause button closes the menu from any depth.
        if (Gt(global[g::stageType], 0) && Ne(pauseIn, 0)) self[menuDepth] = 0;
        if (Ne(self[menuDepth], 0)) {
            self[menuDepth] -= 1;
            self[refresh] = 2;
            self[cancelled] = 1;
            Call(clear_Surface_Text, 0);
        } else if (Not(self[isExiting])) {
            if (Gt(global[g::stageType], 0) ||
                IsTrue(Call(fn::instance_exists, AssetRef(REF_OBJECT, oCutscene_Title))) ||
                Eq(self[menu], kControlsPage)) {
                Call(menu_Close);
            }
        }
        if (TypeIs(kGallery)) MenuGallery_Cancelled(*this);
    }

    void EndOfFrame() {
        for (int i = 1; i <= 2; ++i) {
            Val code = i == 1 ? codeH : codeV;
            if (Eq(code, 0)) continue;
            if (Eq(self[menuInputHold][i], -1)) {
                self[menuInputHold][i] = self[menuInputHold_Max];
            } else if (Eq(self[menuInputHold][i], 0)) {
                self[menuInputHold][i] = threshold;
            }
        }
        total += codeH + codeV + confirm + cancel + clear;
        if (Ne(total, 0)) {
            for (auto controller : With(self[menuController])) Call(inputs_Menu_Clear);
        }
        Val fullscreen = Call(fn::window_get_fullscreen);
        if (Ne(fullscreen, global[g::option_Video_Fullscreen])) {
            global[g::option_Video_Fullscreen] = fullscreen;
            Call(menu_ApplySetting, kFullscreen, fullscreen, undefined);
            self[refresh] = 2;
        }
    }
};

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oMenu_Step_1, MenuBeginStep);
