#pragma once
// The desktop front end: a resizable SDL2 window with a core-profile GL context, the runtime's
// frames in real time, the picture (GlRenderer), touches from the mouse and touch screen, and the
// runtime's sounds (SoundPlayer).
//
// Input: the left mouse button is finger 0; touch-screen fingers are 1 and up; the mouse wheel
// is a scroll at the cursor (Input::InjectScroll), which the game's touch layer reads as a pinch
// spreading for a turn away from the user; it presses no finger, so it never taps or clicks. Positions are converted from window points (y down) to drawable pixels (y up; WindowScale),
// so a high-density window, whose drawable is larger than the window, still hits where the cursor is.
// Keyboard: while an InputField has the focus, SDL's text input is on: typed and composed text
// (the input method's) and the editing keys (Backspace, Enter, arrows, Delete, Home, End) reach
// Input; otherwise text input is off and keys go nowhere. The input method is told where the
// composition (or the caret) is, so that its candidates open under it.
// Minimising the window or losing focus pauses the runtime (as a phone going to the background);
// restoring or regaining it resumes.
//
// A scripted window (Control::Script) is played by the scenario runner, not by the person at the
// display: the pointer, touches, wheel and keys reach nothing, and losing the focus or minimising
// does not pause the runtime (the script's own pause and resume steps do), so that a script plays
// the same on any desktop; closing the window still ends the run.
//
// Pacing (Run): with Pacing::Display, frames follow the display's vertical refresh (adaptive
// vsync where the driver has it, else plain vsync) and, with no vsync, are held to the game's 60
// a second by sleeping to each frame's deadline; while the window is unfocused or the runtime is
// paused it draws (and ticks) 4 frames a second; minimised, none. Pacing::None runs flat out, so
// that timing a run of frames measures the drawing.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/core/Runtime.h"
#include "engine/render/Rect.h"
#include "engine/front/sdl/DesktopCapture.h"
#include "engine/front/sdl/GlRenderer.h"
#include "engine/front/sdl/SoundPlayer.h"

namespace Engine {

// What to do when no display (X server or Wayland compositor) is reachable and SDL would fall
// back to drawing offscreen, where nobody sees the window.
enum class NoDisplay { Refuse, DrawOffscreen };
enum class Pacing { Display, None };
enum class Control { Player, Script };

struct SdlFrontSettings {
    int width = 450, height = 800;  // window points
    std::string title = "Velbrook";
    // The window's icon: a PNG, relative to the content root; none when empty or missing (the
    // window keeps the desktop's default icon).
    std::string icon = "Icons/velbrook-128.png";
    NoDisplay noDisplay = NoDisplay::Refuse;
    Pacing pacing = Pacing::Display;
    Control control = Control::Player;
    // The 3D scene's resolution (GlRenderer::Resolution): Adaptive follows each frame's time,
    // measured with GL finished before the swap.
    GlRenderer::Resolution sceneResolution = GlRenderer::Resolution::Full;
};

// A window's points (SDL's window and mouse coordinates, y down) against its drawable's pixels
// (Engine::Screen's, y up: what GL draws). With a high-density display the drawable has more
// pixels than the window has points (twice as many each way at 200 %), so the picture is drawn at
// the display's own resolution; elsewhere they are the same.
struct WindowScale {
    int pointWidth = 1, pointHeight = 1;  // the window
    int pixelWidth = 1, pixelHeight = 1;  // its drawable

    float PixelsPerPoint() const;  // across
    // A window point to screen pixels.
    Vector2 ToPixels(float x, float y) const;
    // A rectangle of screen pixels to window points, as the input method places its candidates;
    // at least a point wide.
    SDL_Rect ToPoints(const Rect& pixels) const;
};

// A drawn frame read back from GL: RGBA bytes, bottom row first (GL's order).
struct FramePixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    // Screen pixel coordinates, origin bottom-left as Engine::Screen's.
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

class SdlFront {
public:
    // Settles SDL's video driver before anything is opened. A driver named by SDL_VIDEODRIVER is
    // kept as it is. Otherwise, when the only driver SDL can start draws nowhere (offscreen or
    // dummy): with NoDisplay::Refuse it fails with "no display to open a window on", with
    // DrawOffscreen it picks the offscreen driver.
    static Result<void> ChooseVideoDriver(NoDisplay noDisplay);
    // Why the game cannot start, in a message box on the display, for a player who started it
    // from the desktop and sees no terminal; returns when the box is closed. Nothing when SDL
    // draws nowhere (the offscreen or dummy driver): nobody would see the box or close it.
    static void ShowStartupError(const std::string& message);
    // Opens the window (after ChooseVideoDriver) and sets the runtime's screen to the drawable's
    // size. Fails with a message when SDL has no display (or no GL 3.3 core context).
    static Result<std::unique_ptr<SdlFront>> Open(Runtime& runtime, const SdlFrontSettings& settings);
    ~SdlFront();
    SdlFront(const SdlFront&) = delete;
    SdlFront& operator=(const SdlFront&) = delete;

    // Handles the window's and the input's pending events; false once the window was closed.
    bool PumpEvents();
    // One frame of `seconds`: events, the runtime's frame, sounds, the picture and its
    // presentation. False once the window was closed (nothing else is done then).
    bool Step(double seconds);
    // Frames in real time (each frame's duration measured, at most 0.1 s, or 0.25 s while
    // unfocused or paused), paced as the settings say, until the window closes, or until
    // `maxFrames` frames when it is above 0. Returns the frames run.
    long Run(long maxFrames = 0);
    // One frame of `seconds` (of game time: the caller's, not measured), then held to the game's
    // frame rate as Run holds a focused window; a script's frame. False once the window was closed.
    bool PacedStep(double seconds);

    // Draws the current state again without running a frame; seconds it took, GL finished
    // (with an adaptive scene resolution, also noted as the frame's time).
    double DrawTimed();
    // The share of each side the 3D scene is drawn at now (1: full resolution).
    float sceneScale() const { return renderer->sceneScale(); }
    // The picture of the current state, drawn again into the buffer GL draws to and read back
    // (the presented buffer of a double-buffered window cannot be read reliably).
    FramePixels ReadPixels();
    Result<void> SavePng(const std::string& path);

    SDL_Window* window() const { return sdlWindow; }
    // Null when SDL's audio did not start.
    const SoundPlayer* soundPlayer() const { return sound.get(); }
    // Where the input method was last told the typing is (window points, y down); nothing
    // while text input is off.
    const std::optional<SDL_Rect>& textInputRect() const { return imeRect; }
    bool closed() const { return quit; }

private:
    SdlFront(Runtime& runtime) : runtime(runtime) {}
    // The drawable's size to Engine::Screen: it changes with the window's size and with the
    // density of the display the window is on.
    void UpdateResolution();
    WindowScale Scale() const;  // the window's now, against the screen's pixels
    void SetIcon(const std::string& path);
    Vector2 FromWindow(float x, float y) const;   // window points to screen pixels
    Vector2 FromTouch(float x, float y) const;    // 0-1 of the window to screen pixels
    void SetBackground(bool background);
    void Wheel(float turns, Vector2 at);
    void Key(SDL_Keycode key);  // the editing keys an input field takes
    void UpdateTextInput();     // text input (and the input method) on exactly while a field has the focus
    void Draw();
    void WriteCaptures();  // the frame's screen captures, from the picture just drawn
    bool Idle() const;  // unfocused or paused: a few frames a second will do
    // After a frame begun at `start`: nothing with vsync (the swap waited) or Pacing::None, else a
    // sleep to the frame's deadline.
    void HoldFrameRate(std::chrono::steady_clock::time_point start) const;
    void WaitIdle(double seconds);

    Runtime& runtime;
    Pacing pacing = Pacing::Display;
    Control control = Control::Player;
    bool adaptive = false;  // the frame's time goes to the renderer
    bool vsync = false;
    SDL_Window* sdlWindow = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<SoundPlayer> sound;
    FrameCapture* capture = nullptr;  // owned by the runtime, which outlives the window
    bool ownsVideo = false, ownsAudio = false, ownsText = false, ownsImage = false;
    bool quit = false;
    bool mouseDown = false;
    bool minimised = false, unfocused = false;
    std::map<SDL_FingerID, int> fingers;  // touch-screen finger to engine finger id
    std::optional<SDL_Rect> imeRect;
};

}  // namespace Engine
