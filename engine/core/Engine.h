#pragma once
// The engine: owns the world and the services, and runs frames. It sits above every engine
// folder, so it names its services here and includes only what it keeps by value.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ClassWide.h"
#include "engine/core/Clock.h"
#include "engine/core/FrameProfile.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/ObjectLimits.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Sharing.h"

namespace engine {

class World;
class ComponentRegistry;
class SceneManager;
class AudioSystem;
class Renderer;
class Overlay;
class Preferences;
struct GraphicsSettings;
class Input;
struct FrameInput;
class Gui;
class PhysicsWorld;
class NavigationWorld;
class Platform;
class PortraitPrompt;
class SaveWatch;
class SaveNotice;
class TouchGuard;

// Screen edges that the system covers or rounds (a camera notch, rounded corners, a gesture
// bar), in pixels from each edge. The retained UI keeps inside what is left.
struct SafeArea {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SafeArea&) const = default;
};

struct EngineConfig {
    std::uint64_t seed = 1;
    std::string assetsDir = "assets";
    Vec2 screenSize{1280, 720};
    SafeArea safeArea; // none on a desktop window
    // The screen's density in pixels per inch; 0 when it is not known (headless, or a display
    // that does not say), and then nothing is sized in millimetres.
    float dpi = 0;
    // The registration calls of the component classes this engine knows beyond its own
    // (the game's folders, the packs, a test's classes), run in order by the constructor.
    std::vector<void (*)(ComponentRegistry&)> components;
    ObjectLimits limits;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    World& world() { return *world_; }
    // The component classes scene data and code may name in this engine.
    ComponentRegistry& components() { return *components_; }
    const ComponentRegistry& components() const { return *components_; }
    // This engine's preferences store (a memory one until the host opens another).
    Preferences& prefs() { return *prefs_; }
    const SaveWatch& saveWatch() const { return *saveWatch_; }
    // One T for this engine's world: the home of class-wide values (see ClassWide.h).
    template <class T> T& classWide() { return classWide_.get<T>(*this); }
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Scheduler& scheduler() { return scheduler_; }
    const Input& input() const { return *input_; }
    Random& random() { return random_; }
    SceneManager& scenes() { return *scenes_; }
    Gui& gui() { return *gui_; }
    PhysicsWorld& physics() { return *physics_; }
    void setPhysics(std::unique_ptr<PhysicsWorld> p);
    // Install before the scene loads; agents join a replacing world at their next frame tick.
    NavigationWorld& navigation() { return *navigation_; }
    void setNavigation(std::unique_ptr<NavigationWorld> n);
    AudioSystem& audio() { return *audio_; }
    void setAudio(std::unique_ptr<AudioSystem> a);
    // Null on a headless run.
    Renderer* renderer() { return renderer_.get(); }
    void setRenderer(std::unique_ptr<Renderer> r);
    const EngineConfig& config() const { return config_; }
    GraphicsSettings& graphics() { return *graphics_; }
    const GraphicsSettings& graphics() const { return *graphics_; }
    // The null platform (addresses only logged, no folders) unless one is installed.
    Platform& platform() { return *platform_; }
    void setPlatform(std::unique_ptr<Platform> p);

    // While suspended (window minimised, a full-screen advert showing) no game time passes
    // and no component runs; overlays still get input and draw. Resuming makes no time jump.
    void setSuspended(bool on) { suspended_ = on; }
    bool suspended() const { return suspended_; }
    // Touches an overlay took while the game was suspended never reach the game afterwards.
    TouchGuard& touchGuard() { return *touchGuard_; }
    // Overlays are owned by their callers and must be removed before they go.
    void addOverlay(Overlay* o);
    void removeOverlay(Overlay* o);
    // Over every other overlay while the screen is taller than wide (it suspends the game).
    const PortraitPrompt& portraitPrompt() const { return *portraitPrompt_; }

    Vec2 screenSize() const { return config_.screenSize; }
    void setScreenSize(Vec2 s) { config_.screenSize = s; }
    const SafeArea& safeArea() const { return config_.safeArea; }
    // Negative or non-finite insets count as none.
    void setSafeArea(SafeArea insets);
    // Strips of the screen that something the engine draws over the game keeps for itself (a
    // banner advert), in pixels from each edge; the retained UI keeps clear of them too.
    const SafeArea& reservedArea() const { return reserved_; }
    void setReservedArea(SafeArea strips);
    // What the retained UI has: each edge's system inset or reserved strip, whichever is wider.
    SafeArea uiInsets() const;
    float dpi() const { return config_.dpi; }
    // Anything not a plausible density (below 50 or over 2000, or not a number) counts as unknown.
    void setDpi(float dpi);

    // A loaded scene's objects are live: what the engine builds from a scene (the navigation
    // mesh, when it has agents) is built now rather than in its first frame.
    void sceneStarted(World& world);

    // Runs one frame of `realDt` seconds of real time with the input gathered since the last one.
    void frame(double realDt, FrameInput input);
    void frame(double realDt);

    // Phase timings of each frame (off by default: it reads the clock a dozen times a frame).
    void setProfiling(bool on) { profiling_ = on; }
    const FrameProfile& lastFrameProfile() const { return lastProfile_; }

    // A press or release on the UI element of an object, delivered in the next frame's UI phase.
    void queueUiPress(ObjectRef element, bool down);

    // Links of shared battles: what the game asks for, what the host says this run is.
    Sharing& sharing() { return sharing_; }

    // Application.
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Hands an https address with a host to the platform (whose browser opens it; a headless
    // run's only logs it). Anything else is refused with a log line. Returns whether it was
    // handed over.
    bool openUrl(std::string_view url);
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

private:
    void dispatchUi();
    void runOverlays(double realDt);

    EngineConfig config_;
    std::unique_ptr<ComponentRegistry> components_; // before the world, whose components point into it
    std::unique_ptr<Preferences> prefs_;
    std::unique_ptr<SaveWatch> saveWatch_;
    std::unique_ptr<SaveNotice> saveNotice_;
    std::unique_ptr<GraphicsSettings> graphics_;
    Clock clock_;
    Random random_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<TouchGuard> touchGuard_;
    std::unique_ptr<Gui> gui_;
    Sharing sharing_;
    Scheduler scheduler_; // before the world: the world's teardown stops routines here
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<NavigationWorld> navigation_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<Renderer> renderer_;
    std::vector<Overlay*> overlays_, overlaysRunning_;
    std::unique_ptr<PortraitPrompt> portraitPrompt_;
    SafeArea reserved_;
    bool suspended_ = false;
    bool profiling_ = false;
    FrameProfile lastProfile_;
    std::unique_ptr<World> world_;
    std::unique_ptr<SceneManager> scenes_;
    struct UiPress {
        ObjectRef element;
        bool down;
    };
    std::vector<UiPress> uiPresses_, uiPressing_;
    std::vector<std::string> openedUrls_;
    bool quitRequested_ = false;
    // Emptied by the destructor after the world: the world's last hooks may still reach it.
    ClassWide classWide_;
};

} // namespace engine
