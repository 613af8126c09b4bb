// The menu's end step, kwl_Object_oMenu_Step_2: one frame's layout of the
// page the begin step left. It decides whether the menu draws (not while it
// closes), moves the backdrop's fade, runs the text fade and pulse, places
// the heading, the visible rows and the scroll bar, queues every text for
// the draw-GUI-end pass and fills the per-row drawing arrays that pass
// reads. On the rebinding pages it also places the column pointer and the
// binding glyphs, and shows the capture prompt and the clear hint. Nothing
// is drawn here.
#include "game/names/Names.h"
#include "game/assets/Assets.h"
#include "game/objects/menu/oMenu.h"

using game::assets::kSpriteMenuButton;
using game::assets::oGUI_BehindTransition;
using game::assets::oGUI_ChaosMode;
using game::assets::oGUI_ScreenTransition;
using game::assets::oStage;

namespace {

using kwl::Val;

// The text queue of the draw-GUI-end pass.
constexpr int kGuiEndEvent = 75;
// Menu types laid out by their own pages.
constexpr int kRetryDialog = 1;
constexpr int kJukebox = 3;
constexpr int kGallery = 4;
constexpr int kScoreboard = 5;
// Pages by key.
constexpr int kControlsPage = 70;
constexpr int kEmptyLabel = 74;
constexpr int kAssistsPage = 230;
// Colours, blue-green-red: a row at rest, the heading and the selection's
// end colour, the selection's start colour, a locked row selected and at
// rest, the two colours of the assist warnings' descriptions.
constexpr int kRestColour = 0xBB9E7E;
// Blue comes first, so 0x57C5F5 is blue 0x57, green 0xC5 and red 0xF5, a warm yellow. Reading it
// as red-green-blue would swap the outer two channels.
constexpr int kHighlight = 0x57C5F5;
constexpr int kWhite = 0xFFFFFF;
constexpr int kLockedSelected = 0x7676E1;
constexpr int kLockedRest = 0x3737B9;
constexpr int kWarningA = 0x60EEBE;
constexpr int kWarningB = 0x56A245;
// The backdrop's fade targets: arcade pages, the title's root page, the
// hub and title sub-pages, a stage.
constexpr double kFadeArcade = 0.75;
constexpr double kFadeTitleRoot = 0.5;
constexpr double kFadeTitle = 0.95;
constexpr double kFadeStage = 0.9;
// The four fade targets above are whole multiples of this step, so a fade that starts on a
// multiple can land on its target. A target between two steps would leave the fade swinging around
// it.
constexpr double kFadeStep = 0.05;
constexpr double kFadeOutStep = 0.1;
constexpr double kTextFadeStep = 0.1;
// Row height, and the rebinding pages' taller rows.
constexpr int kRowHeight = 15;
constexpr int kRebindRowExtra = 2;
// The value column, the binding column, and the assists page's wider one.
constexpr int kValueColumn = 150;
constexpr int kBindColumn = 144;
// Scales the font's menu offset before it moves the columns. An offset of 10 gives floor(12.5) =
// 12, which puts the value column at 162 and the binding column at 156.
constexpr double kFontOffsetScale = 1.25;
constexpr int kAssistsColumnExtra = 30;
// The first row's y on the title's root page and elsewhere; a dialog's and
// the controls page's heading line.
constexpr int kTitleRows = 7;
constexpr int kPageRows = 2;
constexpr int kDialogY = 83;
// The GUI's centre line and its bottom.
constexpr int kCentreX = 160;
constexpr int kCentreY = 90;
constexpr int kDescriptionBase = 180;
// Scroll bar: track length on a page and on the rebinding pages.
constexpr int kScrollTrack = 99;
constexpr int kScrollTrackRebind = 111;
// A two-choice dialog's labels sit this far either side of the centre.
constexpr int kDialogSpread = 20;
// The percent rows show the assist speed from 50 %.
constexpr int kSpeedRow = 231;
constexpr int kSpeedOffset = 50;
// Rows with locks and a warning colour, the screen shake and the seed rows,
// the chaos page's number rows.
constexpr int kMultiplayerRow = 211;
constexpr int kTagRow = 215;
constexpr int kOrderRow = 212;
constexpr int kWarningRowA = 232;
constexpr int kWarningRowB = 233;
constexpr int kScreenShakeRow = 199;
constexpr int kSeedRow = 110;
constexpr int kCapacityRow = 253;
constexpr int kFrequencyRow = 254;
constexpr int kLockedText = 130;
constexpr int kFontNames = 136;
// Bounds of the arrows.
constexpr int kLanguageMax = 17;
constexpr int kFontMax = 3;
constexpr int kCapacityMax = 5;
constexpr int kFrequencyMax = 9;
// The capture prompt: its countdown, alpha step, and keys of the two
// prompts; the clear hint's place and label.
constexpr int kPromptFrames = 15;
constexpr double kPromptAlphaStep = 0.06;
constexpr int kPromptKeyboard = 82;
constexpr int kPromptController = 83;
constexpr int kHintX = 308;
constexpr int kHintY = 168;
constexpr int kHintTextY = 172;
constexpr int kHintText = 163;
constexpr int kHintSlot = 99;
constexpr int kSecondColumnX = 50;
// The pointer's offsets either side of the binding columns.
constexpr int kPointerRight = 92;
constexpr int kPointerLeft = 54;
constexpr int kPointerRise = 25;
// Frames per second of the selector's animation.
constexpr int kSelectorFps = 15;
// The banner grows by this much each frame up to its destination.
constexpr double kBannerGrowth = 0.1;

// Lays out one frame on the fields below. TextAnimation and FrameValues have to run before any
// layout, as they set the fade, columns, fonts and first row position that the page code reads.
// rowY is a running cursor: the heading and each laid-out row move it down.
struct MenuEndStep : kwl::Frame {
    using kwl::Frame::Frame;

    Val fadeOut, valueCol, bindCol, labelX, rowY, optionFont, headingFont, advance, shakeScale, headingText;
    // Values of the row being laid out. LayOutRow sets them before it calls NumberRow, Values and
    // Description, which read them instead of taking them as parameters.
    Val rowKey, labelColour, valueColour, bounce, shakeFactor, descriptionColour, description, label;
    bool hideToggle = false, hideOrder = false, chaosDescriptionDone = false;

    bool TypeIs(int type) { return Eq(self[menuType], type); }
    Val Text(const Val& v) { return Call(fn::string, "{0}"_s, v); }
    Val Merge(int a, int b, const Val& amount) { return Call(fn::merge_colour, a, b, amount); }
    // Counts characters times one advance for the whole font, so 10 characters at an advance of 6
    // measure 60, whatever the letters are.
    Val Width(const Val& text) { return Call(fn::string_length, text) * advance; }
    void Queue(const Val& x, const Val& y, const Val& text, const Val& font, const Val& colour,
               const Val& halign) {
        Call(store_Text, x, y, text, font, colour, halign, undefined, undefined, undefined, undefined, kGuiEndEvent);
    }
    // Text and description of a translation key.
    Val Split(const Val& k) {
        // The separator is appended before splitting so that there are at least two parts even for
        // a text without a description: "Sound" becomes "Sound || " and splits into "Sound" and
        // "". Callers can therefore read parts[1] without checking the length.
        return Call(fn::string_split, Call(fn::string, "{0} || "_s, Call(translate, k, undefined)), " || "_s);
    }
    // Inside the loop self is the other instance, not the menu. The result is 0 when no such
    // instance exists or none has the variable, and with several instances the last one visited
    // wins.
    Val RoundedOf(const kwl::Var& v) {
        Val result = 0;
        for (auto gui : With(AssetRef(REF_OBJECT, oGUI_BehindTransition))) {
            if (Has(self, v)) result = Call(fn::round, self[v]);
        }
        return result;
    }

    void Run() {
        // The retry dialog's heading and rows wait for this scale: OptionPage queues neither while
        // it is below 0.9.
        if (Lt(self[timeBannerYScale], self[timeBannerYScaleDestination])) self[timeBannerYScale] += kBannerGrowth;
        self[iF] = RoundedOf(gui_Icon_Frame);
        self[pF] = RoundedOf(gui_Pointer_Frame);
        // The menu counts as closing while alarm 1 or 3 is running, or while a screen transition
        // exists and the menu is exiting. A transition alone does not hide it.
        bool busy = Gt(self[alarm][1], 0) || Gt(self[alarm][3], 0) ||
                    (IsTrue(Call(fn::instance_exists, AssetRef(REF_OBJECT, oGUI_ScreenTransition))) &&
                     IsTrue(self[isExiting]));
        bool collectible = false;
        for (auto stage : With(AssetRef(REF_OBJECT, oStage))) {
            if (Has(self, guiCollectible_Animation) && IsTrue(self[guiCollectible_Animation])) collectible = true;
        }
        // These three run before the draw decision, so their animations go on during frames in
        // which the page itself is not laid out.
        if (TypeIs(kJukebox)) MenuJukebox_Animate(*this);
        if (TypeIs(kScoreboard)) MenuScoreboard_Animate(*this);
        if (TypeIs(kGallery)) MenuFigures_Animate(*this);
        // A stage's collectible animation overrides the closing test, so the menu is laid out even
        // with an alarm running.
        if (collectible || !busy) {
            self[draw] = 1;
            // The draw event tints the arrow buttons with this one page-wide colour. It goes back
            // to white each frame, and a selected language or controller-font row then replaces it
            // with its label colour.
            self[drawColour] = kWhite;
            FadeTowards(FadeTarget());
            TextAnimation();
            FrameValues();
            if (TypeIs(kJukebox)) {
                MenuJukebox_Layout(*this);
            } else if (TypeIs(kScoreboard)) {
                MenuScoreboard_Layout(*this);
            } else if (TypeIs(kGallery)) {
                MenuFigures_Layout(*this);
            } else {
                OptionPage();
            }
            // Has to follow the layout, since it reads the drawBinding entries and the clear hint
            // that OptionPage has just written.
            Glyphs();
        } else {
            self[draw] = 0;
            // An exiting menu keeps its backdrop at the current fade; otherwise the fade moves
            // towards 0 at twice the speed it came in.
            if (Not(self[isExiting])) self[screenFade] -= Sign(self[screenFade]) * kFadeOutStep;
        }
        self[selectorFrame] += global[g::FPS][kSelectorFps];
        // Wraps only once the frame has passed selectorFrames, and runs whether or not the menu
        // draws.
        if (Gt(self[selectorFrame], self[selectorFrames])) self[selectorFrame] = 0;
    }

    double FadeTarget() {
        if (TypeIs(kGallery) || TypeIs(kJukebox) || TypeIs(kScoreboard)) return kFadeArcade;
        if (!Le(global[g::stageType], 1)) return kFadeStage;
        // With stage type 0 the root page gets the light 0.5 backdrop, while its sub-pages and the
        // controls page get 0.95. Stage type 1 gets 0.95 at any depth, and higher types have
        // already returned 0.9.
        if (Eq(global[g::stageType], 0) && Eq(self[menuDepth], 0) && Ne(self[menu], kControlsPage)) {
            return kFadeTitleRoot;
        }
        return kFadeTitle;
    }
    void FadeTowards(double target) {
        if (Ne(self[screenFade], target)) self[screenFade] += Sign(target - self[screenFade]) * kFadeStep;
    }

    void TextAnimation() {
        Call(text_Pulse);
        if (Lt(self[text_FadeIn], 1)) self[text_FadeIn] += kTextFadeStep;
        fadeOut = 0;
        if (Gt(self[text_FadeOut], 0)) {
            self[text_FadeOut] -= kTextFadeStep;
            // The pulse is taken off the fading amount, which can push it below 0, hence the clamp
            // that follows. A text_FadeOut of 0.5 with a pulse of 0.2 steps to 0.4 and gives 0.2;
            // at 0.1 it steps to 0, gives -0.2 and is clamped to 0.
            fadeOut = self[text_FadeOut] - self[text_PulseValue];
        }
        if (Lt(fadeOut, 0)) fadeOut = 0;
    }

    void FrameValues() {
        // Set afresh each frame because OptionPage adds 2 to it on the rebinding pages; without
        // the reset the rows would drift further apart every frame.
        self[rH] = kRowHeight;
        valueCol = kValueColumn + Call(fn::floor, global[g::fontMenuOffset] * kFontOffsetScale);
        bindCol = kBindColumn + Call(fn::floor, global[g::fontMenuOffset] * kFontOffsetScale);
        labelX = self[xx] + global[g::screenShake_H];
        if (Eq(self[menuDepth], 0) && Eq(global[g::stageType], 0)) {
            // The first line is at 15 * 7 - 1 = 104 here and at 15 * 2 - 1 = 29 elsewhere, where
            // the vertical screen shake is added too.
            rowY = self[rH] * kTitleRows - 1;
        } else {
            rowY = self[rH] * kPageRows - 1 + global[g::screenShake_V];
        }
        optionFont = Call(font_Set, 2, undefined);
        headingFont = Call(font_Set, 3, undefined);
        advance = global[g::fontParameters][optionFont][1];
        shakeScale = 1;
        // The heading is translated again only when the selection differs from the one OptionPage
        // recorded at its end, so that record must be written after this test.
        if (Ne(self[last_currentSelection], self[currentSelection])) {
            self[heading] = Split(Text(self[currentSelection]));
        }
        headingText = IsTrue(Call(fn::is_array, self[heading])) ? Val(self[heading][0]) : Val(""_s);
    }

    // ---- the option page ----

    void ResetDrawArrays() {
        for (const kwl::Var* v : {&drawPointer, &drawButtonL, &drawButtonR, &drawToggle, &drawPercent, &drawScreenSize,
                                  &drawDevice, &drawPlayerOrder, &drawControllerFontL, &drawControllerFontR,
                                  &drawDescription, &drawBinding, &drawClear}) {
            // A plain -1 in place of an array tells the draw event that there is nothing to draw.
            // It also drops last frame's entries, which would otherwise still be drawn for rows no
            // longer laid out.
            self[*v] = -1;
        }
    }

    void OptionPage() {
        // One less than the array's length, and the row loops here and in the draw event stop
        // before it. An option array of 6 entries therefore gives rows 0 to 4, and its last entry
        // is not laid out.
        self[aLength] = Call(fn::array_length, self[option]) - 1;
        self[drawStageStats] = 0;
        self[drawCometCoins] = 0;
        ResetDrawArrays();
        Val depthNow = self[menuDepth];
        // On the frame the depth changes no row is laid out. The depth is recorded below all the
        // same, so the draw event does run its rows that frame, but finds the arrays reset above
        // and draws nothing from them.
        if (Eq(depthNow, self[menuDepth_Last])) {
            if (Eq(self[menu], kControlsPage)) {
                rowY = kDialogY;
                headingText = Call(translate, self[menu], undefined);
            }
            if (IsTrue(self[menuHorizontal])) {
                rowY = kDialogY;
                if (TypeIs(kRetryDialog)) headingText = Call(translate, self[menu], undefined);
                if (Ne(headingText, ""_s)) headingText = Call(fn::string, "{0}?"_s, headingText);
            }
            // Only a page with a numeric key and no heading of its own gets here. headingText is
            // passed by reference, so the call can fill in the heading queued below.
            if ((Eq(headingText, ""_s) || Eq(headingText, -1)) && IsTrue(Call(fn::is_numeric, self[menu]))) {
                MenuStats_RootPage(*this, headingText, optionFont, advance);
            }
            bool shown = !(TypeIs(kRetryDialog) && Lt(self[timeBannerYScale], 0.9));
            // Widens the column from 150 to 180 before the font offset. FrameValues recomputes
            // valueCol each frame, so the addition does not pile up.
            if (Eq(self[currentSelection], kAssistsPage)) valueCol += kAssistsColumnExtra;
            if (shown) {
                Queue(kCentreX, rowY, headingText, headingFont, kHighlight, 1);
                // Added before the taller rebinding rows take effect, so the first row sits 21
                // below the heading on every page, while rebinding rows are then 17 apart instead
                // of 15.
                rowY += self[rH] + 6;
                if (Ne(self[rebind], -1)) self[rH] += kRebindRowExtra;
                Scrolling();
                chaosDescriptionDone = false;
                const int last = ToInt(self[aLength]);
                const int shift = ToInt(self[optionShift]);
                const int visible = ToInt(self[visibleOptions]);
                for (int i = 0; i < last; ++i) {
                    if (i < shift) continue;
                    LayOutRow(i);
                    // The test comes after the row, so visibleOptions + 1 rows are laid out: a
                    // shift of 2 with 6 visible gives rows 2 to 8. The draw event's loop uses the
                    // same bounds and has to stay in step with this one.
                    if (i >= shift + visible) break;
                }
            }
            WindDown();
        }
        self[menuDepth_Last] = depthNow;
        CapturePrompt();
        self[last_currentSelection] = self[currentSelection];
    }

    // Keeps the selection near the middle of the window and stops at the list's end. Take 12 rows,
    // 6 visible and a midpoint of 3. Row 5 selected gives a shift of 2, so rows 2 to 8 show. Row
    // 10 gives 7, but its end row 13 is past the list, so 13 - 12 + 1 = 2 is taken off and rows 5
    // to 11 show.
    void Scrolling() {
        self[optionShift] = 0;
        Val filled = self[totalOptionsFilled];
        if (Gt(filled, self[visibleOptions])) {
            // The extra 1 accounts for the window showing visibleOptions + 1 rows: 7 rows with 6
            // visible all fit and need no bar.
            self[scrollbar] = Gt(filled - 1, self[visibleOptions]);
            if (Gt(self[selectedOption], self[optionMidpoint])) {
                self[optionShift] = self[selectedOption] - self[optionMidpoint];
            }
            Val endRow = self[selectedOption] + self[optionMidpoint];
            if (Ge(endRow, filled)) self[optionShift] -= endRow - filled + 1;
        } else {
            self[scrollbar] = 0;
        }
        if (IsTrue(self[scrollbar])) {
            self[scrollBarMaxHeight] = Ne(self[rebind], -1) ? kScrollTrackRebind : kScrollTrack;
            // The bar is only on when there are more rows than fit, so filled is never 0 here.
            // With 12 rows on a track of 99 the thumb is 8.25 high, and selecting row 5 puts it at
            // 41.25.
            self[scrollBarHeight] = self[scrollBarMaxHeight] / filled;
            self[scrollBarProgress] = self[selectedOption] / filled * self[scrollBarMaxHeight];
            if (Eq(self[scrollBarProgress], 0)) self[scrollBarProgress] += 1;
            // Keeps the thumb off the track's lower end, as the line above does for the upper one.
            // For row 11 of 12 the thumb would span 90.75 to 99, so it moves up to 89.75.
            while (Ge(self[scrollBarProgress] + self[scrollBarHeight], self[scrollBarMaxHeight])) {
                self[scrollBarProgress] -= 1;
            }
        }
    }

    // An array of the given values.
    template <class... A>
    Val Arr(A&&... values) {
        Val e = Call(fn::array_create, static_cast<int>(sizeof...(A)), 0);
        int k = 0;
        ((e[k++] = static_cast<A&&>(values)), ...);
        return e;
    }
    // The entry i of a drawing array.
    template <class... A>
    void Entry(const kwl::Var& v, int i, A&&... values) {
        // The draw event reads entries by position: x, y and frame, followed by the two scales for
        // value sprites. The pointer holds x, y and a horizontal scale, and a binding holds x, y
        // and the row key. A change of order here needs the same change there.
        Val e = Arr(static_cast<A&&>(values)...);
        self[v][i] = e;
    }

    void LayOutRow(int i) {
        bool selected = Eq(self[selectedOption], i);
        shakeFactor = selected ? 1 : 0;
        for (const kwl::Var* v : {&drawPointer, &drawButtonL, &drawButtonR, &drawToggle, &drawPercent, &drawScreenSize,
                                  &drawDevice, &drawPlayerOrder, &drawControllerFontL, &drawControllerFontR,
                                  &drawBinding}) {
            self[*v][i] = -1;
        }
        labelColour = kRestColour;
        valueColour = kRestColour;
        bounce = 0;
        // The row just left fades back from white to its rest colour as fadeOut falls from 1 to 0.
        if (Ne(self[last_SelectedOption], self[selectedOption]) && Eq(self[last_SelectedOption], i)) {
            labelColour = Merge(kRestColour, kWhite, fadeOut);
        }
        Val glow = self[text_FadeIn] - self[text_PulseValue];
        if (selected) {
            // The sine keeps the bounce within 2 pixels either way, and the timer counting down to
            // 0 ends it at exactly 0, so the label comes to rest in place.
            bounce = Call(fn::sin, self[xBounceTimer]) * 2;
            if (IsTrue(self[xBounceTimer])) self[xBounceTimer] -= 1;
            labelColour = Merge(kWhite, kHighlight, glow);
            valueColour = labelColour;
            if (Ne(self[rebind], -1)) {
                Val y = rowY - kPointerRise;
                if (IsTrue(self[rebindSlot])) {
                    // A horizontal scale of -1 mirrors the pointer for the right column. The
                    // second rebinding page draws both pointers in by 10: with a value column of
                    // 150 they sit at 232 and 106 from the label's x, instead of 242 and 96.
                    Entry(drawPointer, i, labelX + valueCol + kPointerRight - self[rebind] * 10, y, -1);
                } else {
                    Entry(drawPointer, i, labelX + valueCol - kPointerLeft + self[rebind] * 10, y, 1);
                }
            }
        }
        rowKey = self[option][i];
        // Unfilled rows return before rowY moves, so they take up no space on the page.
        if (Eq(rowKey, -1) || Eq(rowKey, 0)) return;
        if (Eq(rowKey, ""_s)) return;
        Val textKey = Eq(rowKey, kEmptyLabel) ? Val(-1) : rowKey;
        // Lets the player see the chosen shake strength on this row. The value also holds for the
        // rows laid out after it, until FrameValues puts it back to 1 next frame.
        if (Eq(rowKey, kScreenShakeRow)) shakeScale = global[g::option_Gameplay_Screenshake];
        Val percentOffset = Eq(rowKey, kSpeedRow) ? kSpeedOffset : 0;
        Val parts = Split(textKey);
        label = parts[0];
        description = parts[1];
        // The description colour and both hide flags are shared by all rows, so each row has to
        // reset them or it would inherit the lock or warning of the one above.
        descriptionColour = kHighlight;
        hideToggle = false;
        hideOrder = false;
        if (Eq(rowKey, kWarningRowA) || Eq(rowKey, kWarningRowB)) descriptionColour = Merge(kWarningA, kWarningB, glow);
        // Has to come after the label and description are split, because Locked replaces the
        // description with the reason text and recolours the label.
        if ((Eq(rowKey, kMultiplayerRow) || Eq(rowKey, kTagRow)) && IsTrue(Call(menu_LockSetting_Multiplayer))) {
            hideToggle = true;
            Locked(selected, glow);
        }
        if (Eq(rowKey, kOrderRow) && IsTrue(Call(menu_LockSetting_MultiplayerOrder))) {
            hideOrder = true;
            Locked(selected, glow);
        }
        Val shakeX = self[selectionShakeX] * shakeFactor * shakeScale * 0.1;
        Val shakeY = self[selectionShakeY] * shakeFactor * shakeScale * 0.1;
        // While an input is being captured the labels give way to the prompt that CapturePrompt
        // queues.
        if (Not(self[rebindActive])) {
            Val x = labelX + bounce;
            // Row 0 goes 20 left of centre and the other 20 right. They share one line because
            // rowY does not advance in a horizontal menu.
            if (IsTrue(self[menuHorizontal])) x += i == 0 ? -kDialogSpread : kDialogSpread;
            Queue(x, rowY, label, optionFont, labelColour, self[align]);
        }
        NumberRow(i, selected);
        Values(i, selected, shakeX, shakeY, percentOffset);
        if (Ne(self[rebind], -1) && Not(self[rebindActive])) {
            // The third element is the row's key, not a binding: Glyphs and the draw event both
            // look it up with MenuBindingArray.
            Entry(drawBinding, i, labelX + valueCol - 6, rowY - 3, rowKey);
        }
        if (!IsTrue(self[menuHorizontal])) rowY += self[rH];
        Description(i, selected);
    }

    void Locked(bool selected, const Val& glow) {
        labelColour = selected ? Merge(kWhite, kLockedSelected, glow) : Val(kLockedRest);
        description = Call(translate, kLockedText, undefined);
    }

    void NumberRow(int i, bool selected) {
        Val n = self[number][i];
        // An entry of -1 means the row has no number. A number row with none of the keys below
        // shows its value without arrows.
        if (Eq(n, -1)) return;
        int leftFrame = selected ? 0 : 1;
        int rightFrame = selected ? 6 : 7;
        Val text = Text(n);
        bool showLeft = false, showRight = false;
        if (Eq(rowKey, kCapacityRow)) {
            // An arrow is left out when the value cannot go further that way: 1 has no left arrow
            // and the maximum no right one. The seed row below always has both.
            showLeft = Gt(n, 1);
            showRight = Lt(n, kCapacityMax);
        } else if (Eq(rowKey, kFrequencyRow)) {
            showLeft = Gt(n, 1);
            showRight = Lt(n, kFrequencyMax);
        } else if (Eq(rowKey, kSeedRow)) {
            showLeft = showRight = true;
            // The seed always shows four digits.
            if (Lt(n, 10)) {
                text = Call(fn::string, "000{0}"_s, n);
            } else if (Lt(n, 100)) {
                text = Call(fn::string, "00{0}"_s, n);
            } else if (Lt(n, 1000)) {
                text = Call(fn::string, "0{0}"_s, n);
            }
        }
        Val w = Call(fn::sprite_get_width, AssetRef(REF_SPRITE, kSpriteMenuButton));
        // The offset walks right through button, number and button. With a button 16 wide and an
        // advance of 6, the left button is at 11 + 8 + 2 = 21, the number at 29, and for 0042 the
        // right button at 29 + 24 + 6 = 59.
        Val offset = 11 + w * 0.5 + 2;
        Val buttonY = rowY - 1 + self[selectionShakeY] * shakeScale * 0.1;
        Val shake = self[selectionShakeX] * shakeFactor * shakeScale * 0.1;
        if (showLeft) Entry(drawButtonL, i, labelX + valueCol + offset + shake, buttonY, leftFrame);
        offset += w * 0.5;
        Queue(labelX + valueCol + offset, rowY, text, optionFont, labelColour, self[align]);
        offset += Width(text) + 6;
        if (showRight) Entry(drawButtonR, i, labelX + valueCol + offset + shake, buttonY, rightFrame);
    }

    void Values(int i, bool selected, const Val& shakeX, const Val& shakeY, const Val& percentOffset) {
        Val x = labelX + valueCol;
        Val y = rowY - 3;
        Val scaledX = self[selectionShakeX] * shakeScale * 0.1;
        Val scaledY = self[selectionShakeY] * shakeScale * 0.1;
        Val sx = self[selectionSquishX];
        Val sy = self[selectionSquishY];
        Val t = self[toggle][i];
        if (Ne(t, -1) && !hideToggle) {
            if (selected) {
                Entry(drawToggle, i, x + self[selectionShakeX], y + self[selectionShakeY], t, sx, sy);
            } else {
                // The resting frames follow the selected ones in each value sprite, and the amount
                // added is the number of selected frames: 2 for toggles, devices and player
                // orders, 11 for percents.
                Entry(drawToggle, i, x, y, t + 2, 1, 1);
            }
        }
        Val p = self[percent][i];
        if (Ne(p, -1)) {
            if (selected) {
                Entry(drawPercent, i, x - 23 + scaledX, y + scaledY, p, sx, sy);
            } else {
                Entry(drawPercent, i, x - 23, y, p + 11, 1, 1);
            }
            // The stored value counts tens: 5 reads as 50%, and as 100% on the assist speed row,
            // whose offset is 50.
            Queue(x + shakeX + 25, rowY + shakeY, Call(fn::string, "{0}%"_s, p * 10 + percentOffset), optionFont,
                  valueColour, self[align]);
        }
        Val s = self[screenSize][i];
        if (Ne(s, -1)) {
            if (selected) {
                Entry(drawScreenSize, i, x + scaledX, y + scaledY, s - 1, sx, sy);
            } else {
                // Sizes count from 1, so size 1 uses frame 0 when selected and frame 6 at rest.
                Entry(drawScreenSize, i, x, y, s + 5, 1, 1);
            }
            Queue(x + 25, rowY, Call(fn::string, "x{0}"_s, s), optionFont, labelColour, self[align]);
        }
        Val l = self[language][i];
        if (Ne(l, -1)) {
            // Placed after the label's own width rather than in the value column, so a long label
            // pushes the language name to the right.
            Val valueX = labelX + Width(label) + 30;
            Val name = Call(translate, 0, l);
            if (selected) self[drawColour] = labelColour;
            Arrows(i, selected, valueX - 8 + shakeX, rowY + scaledY, l, kLanguageMax, name, shakeY);
        }
        Val d = self[device][i];
        if (Ne(d, -1)) {
            if (selected) {
                Entry(drawDevice, i, x + scaledX, y + scaledY, d, sx, sy);
            } else {
                Entry(drawDevice, i, x, y, d + 2, 1, 1);
            }
            Queue(x + shakeX + 25, rowY + shakeY, Call(device_Name, d), optionFont, valueColour, self[align]);
        }
        Val o = self[playerOrder][i];
        if (Ne(o, -1) && !hideOrder) {
            if (selected) {
                Entry(drawPlayerOrder, i, x + self[selectionShakeX], y + self[selectionShakeY], o, sx, sy);
            } else {
                Entry(drawPlayerOrder, i, x, y, o + 2, 1, 1);
            }
        }
        Val f = self[controllerFont][i];
        if (Ne(f, -1)) {
            Val name = Call(translate, f + kFontNames, undefined);
            if (selected) self[drawColour] = labelColour;
            Arrows(i, selected, x - 16 + shakeX, rowY - 1 + scaledY, f, kFontMax, name, shakeY);
        }
    }

    // The left arrow, the name and the right arrow of a language or a
    // controller-font row.
    void Arrows(int i, bool selected, const Val& baseX, const Val& arrowY, const Val& value, int most,
                const Val& name, const Val& shakeY) {
        int leftFrame = selected ? 0 : 1;
        int rightFrame = selected ? 6 : 7;
        Val bx = baseX;
        Val ay = arrowY;
        // Values run from 0 to most, and the arrow at either bound is left out. With a base of 100
        // and a five-letter name at an advance of 6, the name starts at 106.5 and the right arrow
        // sits at 100 + 25 + 30 - 14 = 141.
        if (Gt(value, 0)) Entry(drawControllerFontL, i, bx, ay, leftFrame);
        Queue(bx + 12.5 - 6, rowY + shakeY, name, optionFont, valueColour, 0);
        if (Lt(value, most)) Entry(drawControllerFontR, i, bx + 25 + Width(name) - 14, ay, rightFrame);
    }

    void Description(int i, bool selected) {
        if (IsTrue(self[chaosMenu])) {
            // Called for each laid-out row, but the chaos page has one description for the whole
            // page; without this flag the same text would be queued once per row.
            if (chaosDescriptionDone) return;
            chaosDescriptionDone = true;
            Val text = ""_s;
            for (auto hud : With(AssetRef(REF_OBJECT, oGUI_ChaosMode))) {
                // self is the chaos display here, not the menu. A negative slot leaves the text
                // empty, and slot 0 reads entry 1 of modifierIcon.
                if (Ge(self[menuSlot], 0)) {
                    text = Call(translate, global[g::modifierText][self[modifierIcon][self[menuSlot] + 1]], undefined);
                }
            }
            ShowDescription(text);
            return;
        }
        if (selected && Ne(description, ""_s) && Ne(self[menu], kControlsPage)) ShowDescription(description);
    }

    void ShowDescription(const Val& text) {
        // Measured up from the bottom by the row height: the box is at 157 and its text at 160
        // before the line-break shift, or 2 higher on the rebinding pages.
        Val box = Arr(kCentreX, kDescriptionBase - self[rH] - 8);
        self[drawDescription] = box;
        Val y = kDescriptionBase - self[rH] - 5 + Call(text_LineBreakShift, text, optionFont);
        Queue(kCentreX, y, text, optionFont, descriptionColour, 1);
    }

    // The shake and squish of a change settle, unless held back.
    void WindDown() {
        // Each count of the delay holds the shake and squish for one frame.
        if (IsTrue(self[effectDelay])) {
            self[effectDelay] -= 1;
            return;
        }
        for (const kwl::Var* v : {&selectionShakeX, &selectionShakeY}) {
            Val shake = self[*v];
            // Flips the sign and shrinks by 1 each frame: 3, -2, 1, 0. The start has to be a whole
            // number, since 0.5 would map to itself and not settle.
            if (Ne(shake, 0)) self[*v] = Sign(-shake) * (Abs(shake) - 1);
        }
        for (const kwl::Var* v : {&selectionSquishX, &selectionSquishY}) {
            Val squish = self[*v];
            if (Ne(squish, 1)) self[*v] = squish + Sign(1 - squish) * 0.2;
        }
    }

    // ---- the rebinding page ----

    void CapturePrompt() {
        if (Ne(self[drawInput], 0)) {
            self[drawInput_Timeout] += 1;
            // Counts capture frames and moves the indicator on about every 15, so frame 30 shows
            // image 2.
            self[drawInput_TimeoutFrame] = Call(fn::round, self[drawInput_Timeout] / kPromptFrames);
            Val wobble = Call(fn::sin, self[drawInput]);
            if (Not(self[rebindActive])) self[drawInput] = 0;
            // The countdown stops at 1 because 0 means that no capture is running. Starting from
            // 15, the panel's alpha rises from 0.06 to 14 * 0.06 = 0.84, and the wobble ends once
            // 1 is reached.
            if (Gt(self[drawInput], 1)) {
                self[drawInput] -= 1;
            } else {
                wobble = 0;
            }
            self[inputAlpha] = (kPromptFrames - self[drawInput]) * kPromptAlphaStep;
            int prompt = Eq(self[rebind], 1) ? kPromptController : kPromptKeyboard;
            Queue(kCentreX, kCentreY, Call(translate, prompt, undefined), optionFont, kWhite, 1);
            Queue(kCentreX, kCentreY + wobble + self[rH], Call(translate, self[drawInput_Selection], undefined),
                  headingFont, kHighlight, 1);
            return;
        }
        // Clears the capture's state so that the next one starts its timeout from 0.
        self[inputAlpha] = 0;
        self[drawInput_TimeoutFrame] = 0;
        self[drawInput_Timeout] = 0;
        self[drawInput_Selection] = -1;
        if (Not(self[rebindActive]) && Ne(self[rebind], -1) && Ne(self[rebindSlot], 0)) {
            Val w = global[g::fontParameters][optionFont][1];
            Val d = global[g::controls_LastDevice];
            Val code = global[g::binding_ClearBinding][d * 2];
            Val hint = Arr(kHintX, kHintY, code);
            self[drawClear] = hint;
            // The hint is right-aligned, so it ends this far left of the glyph to leave room for
            // the input's name. Six letters at an advance of 6 on device 0 take 36 + 0 + 2 + 3 =
            // 41, which ends the hint at x 267.
            Val width = Call(fn::string_length, Call(inputs_GetDescription, code)) * w + d * 5 + 2 + w * 0.5;
            Queue(kHintX - width, kHintTextY, Call(translate, kHintText, undefined), optionFont, kWhite, 2);
        }
    }

    void Glyphs() {
        if (Ne(self[rebind], -1) && Not(self[rebindActive]) && IsTrue(Call(fn::is_array, self[drawBinding]))) {
            const int shift = ToInt(self[optionShift]);
            const int visible = ToInt(self[visibleOptions]);
            const int last = ToInt(self[aLength]);
            for (int i = shift; i < last && i <= shift + visible; ++i) {
                // The array reaches only as far as the last row laid out, which can be short of
                // the window.
                if (i >= ToInt(Call(fn::array_length, self[drawBinding]))) break;
                Val entry = self[drawBinding][i];
                if (Eq(entry, -1)) continue;
                const kwl::Global* bindings = MenuBindingArray(entry[2]);
                if (bindings == nullptr) continue;
                Val binding = global[*bindings];
                int a = i;
                // Second-column slots start above the first column's: with a shift of 2 and 6
                // visible, rows 2 to 8 use slots 2 to 8 and 11 to 17. The draw event computes the
                // same slot, and both have to stay below the clear hint's 99.
                int b = i + visible + shift + 1;
                Val f0 = 1, f1 = 1;
                // Each binding array holds two entries per page: page 0 uses entries 0 and 1, page
                // 1 uses 2 and 3.
                int k0 = ToInt(self[rebind]) * 2;
                self[bStartFrame][a] = 0;
                self[bStartFrame][b] = 0;
                self[buttonFrame][a] = 1;
                self[buttonFrame][b] = 1;
                // Only the glyph under the cursor gets frame 0; its neighbour in the other column
                // and all other rows keep 1.
                if (Eq(self[selectedOption], i)) {
                    if (IsTrue(self[rebindSlot])) {
                        f1 = 0;
                        self[buttonFrame][b] = 0;
                    } else {
                        f0 = 0;
                        self[buttonFrame][a] = 0;
                    }
                }
                Call(store_Binding, entry[0], entry[1], a, binding[k0], self[bStartFrame][a] + f0, undefined, undefined,
                     kGuiEndEvent, undefined);
                Call(store_Binding, entry[0], entry[1], b, binding[k0 + 1], self[bStartFrame][b] + f1, undefined,
                     undefined, kGuiEndEvent, kSecondColumnX);
            }
        }
        self[bStartFrame][kHintSlot] = 0;
        if (Ne(self[drawClear], -1)) {
            Call(store_Binding, kHintX, kHintY, kHintSlot, self[drawClear][2], self[bStartFrame][kHintSlot], 1, 2,
                 kGuiEndEvent, undefined);
        }
    }
};

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oMenu_Step_2, MenuEndStep);
