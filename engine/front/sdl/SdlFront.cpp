#include "engine/front/sdl/SdlFront.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstring>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/front/headless/HeadlessCapture.h"
#include "engine/front/sdl/FontMeasure.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace Engine {

namespace {
constexpr int kMouseFinger = 0;
constexpr int kFirstTouchFinger = 1;
// A notch zooms as far as spreading two fingers by this many window points.
constexpr float kWheelSpreadPerTurn = 60;
constexpr float kMaxWheelTurns = 5;  // per frame: a flung free-spinning wheel is not a leap
constexpr double kMaxFrameSeconds = 0.1;  // a stall (a drag of the window, a debugger) is one long frame at most
// The game's rate, held to when the display gives no vsync.
double FrameSeconds() { return 1.0 / (Time::targetFrameRate > 0 ? Time::targetFrameRate : 60); }
constexpr double kIdleFrameSeconds = 0.25;   // unfocused or paused: 4 frames a second

// What the person at the display does to the game; a scripted window takes none of it.
bool PlayerInput(Uint32 type) {
    switch (type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_TEXTEDITING_EXT:
        return true;
    default:
        return false;
    }
}

bool DrawsNowhere(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}
}  // namespace

Result<void> SdlFront::ChooseVideoDriver(NoDisplay noDisplay) {
    // SDL_GetHint reads SDL_VIDEODRIVER from the environment too.
    if (const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER); chosen && *chosen) return {};
    bool display = false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        // SDL tries X11 and Wayland first and falls back to its offscreen driver silently.
        display = !DrawsNowhere(SDL_GetCurrentVideoDriver());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (display) return {};
    if (noDisplay == NoDisplay::Refuse) return Fail("no display to open a window on");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    Log::Info("no display: drawing offscreen");
    return {};
}

void SdlFront::ShowStartupError(const std::string& message) {
    // The hint is the driver ChooseVideoDriver settled on, or SDL_VIDEODRIVER; none means SDL's
    // own choice, which has a display. A box that cannot be shown changes nothing: the message
    // is on stderr already.
    if (DrawsNowhere(SDL_GetHint(SDL_HINT_VIDEODRIVER))) return;
    (void)SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Velbrook", message.c_str(), nullptr);
}

Result<std::unique_ptr<SdlFront>> SdlFront::Open(Runtime& runtime, const SdlFrontSettings& settings) {
    if (auto driver = ChooseVideoDriver(settings.noDisplay); !driver) return Fail(driver.error());
    std::unique_ptr<SdlFront> f(new SdlFront(runtime));
    f->pacing = settings.pacing;
    f->control = settings.control;
    // Touches arrive as touches; SDL's copies of them as mouse events would press finger 0 too.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return Fail(std::string("cannot open a window (") + SDL_GetError() + ")");
    f->ownsVideo = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) f->ownsAudio = true;
    else Log::Warning(std::string("no sound: ") + SDL_GetError());
    if (TTF_Init() == 0) f->ownsText = true;
    else Log::Warning(std::string("no text: ") + TTF_GetError());
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    f->ownsImage = true;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    f->sdlWindow = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    std::max(settings.width, 1), std::max(settings.height, 1),
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!f->sdlWindow) return Fail(std::string("cannot open a window (") + SDL_GetError() + ")");
    if (!settings.icon.empty()) f->SetIcon((std::filesystem::path(runtime.resources().ContentRoot()) / settings.icon).string());
    f->context = SDL_GL_CreateContext(f->sdlWindow);
    if (!f->context) return Fail(std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")");
    SDL_GL_MakeCurrent(f->sdlWindow, f->context);
    if (settings.pacing == Pacing::None) {
        SDL_GL_SetSwapInterval(0);
    } else {
        // Adaptive first: a late frame is shown at once instead of waiting a whole refresh.
        f->vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
        if (!f->vsync) Log::Info("no vsync on this display: frames held to 60 a second");
    }
    if (epoxy_gl_version() < 33) return Fail("the OpenGL context is older than 3.3");
    Log::Info(std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    const std::optional<FontFile> font = FindGameFont(runtime.resources().ContentRoot());
    auto renderer = GlRenderer::Create(font);
    if (!renderer) return Fail(renderer.error());
    f->renderer = std::move(renderer.value());
    f->renderer->SetResolution(settings.sceneResolution);
    f->adaptive = settings.sceneResolution == GlRenderer::Resolution::Adaptive;
    // Text is laid out with the metrics of the font it is drawn in.
    if (font && f->ownsText)
        if (auto measure = FontMeasure::Open(font->path, font->face)) runtime.System<UISystem>().glyphMeasure = measure;
    // SDL starts with text input on; it is opened only while a field has the focus, so that an
    // input method does not take the keys of the game.
    SDL_StopTextInput();
    // A composition longer than SDL's event buffer (31 bytes: ten kana) comes whole, not cut into
    // pieces of which each would replace the last.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (f->ownsAudio) f->sound = std::make_unique<SoundPlayer>();
    f->UpdateResolution();
    auto capture = std::make_unique<FrameCapture>();
    f->capture = capture.get();
    runtime.SetCapture(std::move(capture));
    // Offscreen nobody sees a viewer either: the share stays in the log.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)
        runtime.SetShare(std::make_unique<DesktopShare>());
    return f;
}

SdlFront::~SdlFront() {
    // Captures asked for after the window is gone get the headless picture.
    if (capture) runtime.SetCapture(std::make_unique<HeadlessCapture>(runtime.dataDir(), Screen::width(), Screen::height()));
    // The font's metrics must go before TTF_Quit.
    runtime.System<UISystem>().glyphMeasure = std::make_shared<FixedGlyphMeasure>();
    sound.reset();
    if (context) {
        SDL_GL_MakeCurrent(sdlWindow, context);
        renderer.reset();
        SDL_GL_DeleteContext(context);
    }
    if (sdlWindow) SDL_DestroyWindow(sdlWindow);
    if (ownsImage) IMG_Quit();
    if (ownsText) TTF_Quit();
    if (ownsAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_Quit();
}

void SdlFront::SetIcon(const std::string& path) {
    // The window manager scales it to its taskbar and switcher; 128 px reads well at both.
    SDL_Surface* icon = IMG_Load(path.c_str());
    if (!icon) {
        Log::Warning("no window icon: " + path + " does not load (" + IMG_GetError() + ")");
        return;
    }
    SDL_SetWindowIcon(sdlWindow, icon);  // SDL keeps its own copy
    SDL_FreeSurface(icon);
}

float WindowScale::PixelsPerPoint() const {
    return static_cast<float>(pixelWidth) / static_cast<float>(std::max(pointWidth, 1));
}

Vector2 WindowScale::ToPixels(float x, float y) const {
    const float sx = static_cast<float>(pixelWidth) / static_cast<float>(std::max(pointWidth, 1));
    const float sy = static_cast<float>(pixelHeight) / static_cast<float>(std::max(pointHeight, 1));
    return {x * sx, static_cast<float>(pixelHeight) - y * sy};
}

SDL_Rect WindowScale::ToPoints(const Rect& r) const {
    const float px = static_cast<float>(std::max(pointWidth, 1)) / static_cast<float>(std::max(pixelWidth, 1));
    const float py = static_cast<float>(std::max(pointHeight, 1)) / static_cast<float>(std::max(pixelHeight, 1));
    return {static_cast<int>(r.x * px), static_cast<int>((static_cast<float>(pixelHeight) - r.yMax()) * py),
            std::max(1, static_cast<int>(r.width * px)), static_cast<int>(r.height * py)};
}

void SdlFront::UpdateResolution() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdlWindow, &w, &h);
    if (w != Screen::width() || h != Screen::height()) Screen::SetResolution(w, h);
}

WindowScale SdlFront::Scale() const {
    WindowScale s;
    SDL_GetWindowSize(sdlWindow, &s.pointWidth, &s.pointHeight);
    s.pixelWidth = Screen::width();
    s.pixelHeight = Screen::height();
    return s;
}

Vector2 SdlFront::FromWindow(float x, float y) const { return Scale().ToPixels(x, y); }

Vector2 SdlFront::FromTouch(float x, float y) const {
    return {x * static_cast<float>(Screen::width()), (1 - y) * static_cast<float>(Screen::height())};
}

void SdlFront::SetBackground(bool background) {
    if (control == Control::Script || background == runtime.IsPaused()) return;
    if (background && mouseDown) {
        // The release would be lost with the focus: let the finger go now.
        Input::InjectRelease(kMouseFinger);
        mouseDown = false;
    }
    runtime.SetPaused(background);
}

void SdlFront::Wheel(float turns, Vector2 at) {
    // A scroll, not two pretend fingers: fingers would press, and their release would click
    // whatever lies under the cursor and take the items there.
    const float spread = std::clamp(turns, -kMaxWheelTurns, kMaxWheelTurns) * kWheelSpreadPerTurn * Scale().PixelsPerPoint();
    Input::InjectScroll(at, {0, spread});
}

bool SdlFront::PumpEvents() {
    float wheelTurns = 0;
    Vector2 wheelAt;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (control == Control::Script && PlayerInput(e.type)) {
            if (e.type == SDL_TEXTEDITING_EXT) SDL_free(e.editExt.text);  // ours to free, read or not
            continue;
        }
        switch (e.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                UpdateResolution();
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                minimised = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                minimised = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                unfocused = true;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                unfocused = false;
                break;
            case SDL_WINDOWEVENT_CLOSE:
                quit = true;
                break;
            default:
                break;
            }
            SetBackground(minimised || unfocused);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            minimised = true;
            SetBackground(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            minimised = false;
            SetBackground(unfocused);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown) break;
            mouseDown = true;
            Input::InjectPress(kMouseFinger, FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown) break;
            Input::InjectMove(kMouseFinger, FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown) break;
            mouseDown = false;
            Input::InjectRelease(kMouseFinger, FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            float turns = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) turns = -turns;
            wheelTurns += turns;
            wheelAt = FromWindow(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY));
            break;
        }
        case SDL_TEXTINPUT:
            Input::InjectText(e.text.text);
            break;
        case SDL_TEXTEDITING:
            // The input method's text being composed; committing it comes as SDL_TEXTINPUT with
            // an empty composition.
            Input::InjectComposition(e.edit.text, e.edit.start);
            break;
        case SDL_TEXTEDITING_EXT:
            Input::InjectComposition(e.editExt.text ? e.editExt.text : "", e.editExt.start);
            SDL_free(e.editExt.text);
            break;
        case SDL_KEYDOWN:
            Key(e.key.keysym.sym);
            break;
        case SDL_FINGERDOWN: {
            if (fingers.count(e.tfinger.fingerId)) break;
            int id = kFirstTouchFinger;
            // The smallest free id, so ids stay small as fingers come and go.
            auto taken = [&](int candidate) {
                for (const auto& [sdlId, engineId] : fingers)
                    if (engineId == candidate) return true;
                return false;
            };
            while (taken(id)) ++id;
            fingers[e.tfinger.fingerId] = id;
            Input::InjectPress(id, FromTouch(e.tfinger.x, e.tfinger.y));
            break;
        }
        case SDL_FINGERMOTION:
            if (auto it = fingers.find(e.tfinger.fingerId); it != fingers.end())
                Input::InjectMove(it->second, FromTouch(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (auto it = fingers.find(e.tfinger.fingerId); it != fingers.end()) {
                Input::InjectRelease(it->second, FromTouch(e.tfinger.x, e.tfinger.y));
                fingers.erase(it);
            }
            break;
        default:
            break;
        }
    }
    if (wheelTurns != 0) Wheel(wheelTurns, wheelAt);
    // A window dragged to a display of another density keeps its points but not its pixels, and
    // not every video driver says so with a size change.
    UpdateResolution();
    return !quit;
}

void SdlFront::Key(SDL_Keycode key) {
    switch (key) {
    case SDLK_BACKSPACE: Input::InjectKey(KeyCode::Backspace); break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: Input::InjectKey(KeyCode::Return); break;
    case SDLK_LEFT: Input::InjectKey(KeyCode::LeftArrow); break;
    case SDLK_RIGHT: Input::InjectKey(KeyCode::RightArrow); break;
    case SDLK_DELETE: Input::InjectKey(KeyCode::Delete); break;
    case SDLK_HOME: Input::InjectKey(KeyCode::Home); break;
    case SDLK_END: Input::InjectKey(KeyCode::End); break;
    default: break;
    }
}

void SdlFront::UpdateTextInput() {
    const bool wanted = Input::textInputActive();
    if (wanted == (SDL_IsTextInputActive() == SDL_TRUE)) {
        if (!wanted) return;
    } else if (wanted) {
        SDL_StartTextInput();
        imeRect.reset();
    } else {
        SDL_StopTextInput();
        imeRect.reset();
        return;
    }
    // The input method's candidate window goes under the composition (or the caret), as the
    // text is centred in the field: its left edge would put the candidates beside the text.
    const InputField* field = UISystem::Get().focusedField.Get();
    const Text* label = field ? field->textComponent.Get() : nullptr;
    const Canvas* canvas = label ? label->canvas() : nullptr;
    const std::optional<Rect> span = canvas ? field->CompositionRect() : std::nullopt;
    if (!span) return;
    const float scale = canvas->scaleFactor > 0 ? canvas->scaleFactor : 1.0f;  // screen pixels per canvas unit
    const Rect r{span->x * scale, span->y * scale, span->width * scale, span->height * scale};
    SDL_Rect at = Scale().ToPoints(r);
    // Each call is a message to the input method: only when it moved, not every frame.
    if (imeRect && SDL_RectEquals(&*imeRect, &at)) return;
    SDL_SetTextInputRect(&at);
    imeRect = at;
}

void SdlFront::Draw() {
    SDL_GL_MakeCurrent(sdlWindow, context);
    renderer->Draw();
}

bool SdlFront::Step(double seconds) {
    const auto start = std::chrono::steady_clock::now();
    if (!PumpEvents()) return false;
    runtime.Frame(seconds);
    UpdateTextInput();
    if (sound) sound->Update();
    Draw();
    if (adaptive) {
        // The frame's whole cost, the picture finished: what the scene's resolution must hold to
        // (the swap's wait for the display is not work and is left out).
        glFinish();
        renderer->NoteFrameTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (capture) WriteCaptures();
    SDL_GL_SwapWindow(sdlWindow);
    // NOTE: on a single-buffered surface (SDL's offscreen driver) the swap does nothing, not even
    // a flush, and llvmpipe holds on to every unflushed frame's work: a third of a megabyte a
    // frame of game_01. A real swap has flushed already, so this costs nothing there.
    glFlush();
    return true;
}

bool SdlFront::Idle() const { return unfocused || runtime.IsPaused(); }

void SdlFront::WaitIdle(double seconds) {
    // Events wake the wait (focus coming back ends it), but a stream of them over an unfocused
    // window (the mouse passing) must not bring back the full rate.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!quit && Idle() && !minimised) {
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>(left * 1000)));
        PumpEvents();
    }
}

long SdlFront::Run(long maxFrames) {
    long frames = 0;
    auto last = std::chrono::steady_clock::now();
    while (!quit && (maxFrames <= 0 || frames < maxFrames)) {
        if (minimised) {
            // In the background a phone runs no frames; wait for the window to come back.
            SDL_WaitEventTimeout(nullptr, 100);
            PumpEvents();
            last = std::chrono::steady_clock::now();
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        const double dt = std::chrono::duration<double>(start - last).count();
        last = start;
        const bool idle = Idle();
        if (!Step(std::clamp(dt, 0.0, idle ? kIdleFrameSeconds : kMaxFrameSeconds))) break;
        ++frames;
        if (pacing == Pacing::None) continue;
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (idle) WaitIdle(kIdleFrameSeconds - spent);
        else HoldFrameRate(start);
    }
    return frames;
}

void SdlFront::HoldFrameRate(std::chrono::steady_clock::time_point start) const {
    if (pacing == Pacing::None || vsync) return;
    std::this_thread::sleep_until(start + std::chrono::duration<double>(FrameSeconds()));
}

bool SdlFront::PacedStep(double seconds) {
    const auto start = std::chrono::steady_clock::now();
    if (!Step(seconds)) return false;
    HoldFrameRate(start);
    return true;
}

double SdlFront::DrawTimed() {
    auto start = std::chrono::steady_clock::now();
    Draw();
    glFinish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (adaptive) renderer->NoteFrameTime(seconds);
    return seconds;
}

FramePixels SdlFront::ReadPixels() {
    Draw();
    FramePixels p;
    p.width = Screen::width();
    p.height = Screen::height();
    p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
    GLint drawBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glReadBuffer(static_cast<GLenum>(drawBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    return p;
}

void SdlFront::WriteCaptures() {
    for (const std::string& file : capture->TakePending()) {
        const std::string path = (std::filesystem::path(runtime.dataDir()) / file).string();
        if (auto saved = SavePng(path); !saved) Log::Warning("screen capture: " + saved.error());
    }
}

Result<void> SdlFront::SavePng(const std::string& path) {
    const FramePixels p = ReadPixels();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, p.width, p.height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return Fail(std::string("no surface for the screenshot: ") + SDL_GetError());
    for (int y = 0; y < p.height; ++y) {
        // PNG rows run top first.
        auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        std::memcpy(row, p.At(0, p.height - 1 - y), static_cast<size_t>(p.width) * 4);
        for (int x = 0; x < p.width; ++x) row[x * 4 + 3] = 255;
    }
    const int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) return Fail("cannot write " + path + ": " + IMG_GetError());
    return {};
}

}  // namespace Engine
