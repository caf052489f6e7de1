#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/ComponentType.h"
#include "engine/core/EngineComponents.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/TouchGuard.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Preferences.h"
#include "engine/prefs/SaveWatch.h"
#include "engine/render/GraphicsSettings.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/PortraitPrompt.h"
#include "engine/ui/SaveNotice.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiSystem.h"

namespace engine {

Engine::Engine(EngineConfig config)
    : config_(std::move(config)), components_(std::make_unique<ComponentRegistry>()),
      prefs_(std::make_unique<Preferences>()), saveWatch_(std::make_unique<SaveWatch>()),
      saveNotice_(std::make_unique<SaveNotice>()), graphics_(std::make_unique<GraphicsSettings>()),
      random_(config_.seed), input_(std::make_unique<Input>()), touchGuard_(std::make_unique<TouchGuard>()),
      gui_(std::make_unique<Gui>()), scheduler_(clock_), platform_(makeNullPlatform()),
      physics_(makeNullPhysics()), navigation_(makeNullNavigation()), audio_(makeNullAudio()),
      portraitPrompt_(std::make_unique<PortraitPrompt>()), world_(std::make_unique<World>(*this)),
      scenes_(std::make_unique<SceneManager>(*this)) {
    setDpi(config_.dpi);
    setSafeArea(config_.safeArea);
    registerEngineComponents(*components_);
    for (auto registration : config_.components) registration(*components_);
    UiSystem::reserve(*world_);
}

Engine::~Engine() {
    scenes_.reset();
    world_.reset();
    // After the world (its last onDestroy hooks may still reach class-wide values) and
    // before the services those values hold point into (overlays, the clock).
    classWide_.clear();
}

void Engine::setAudio(std::unique_ptr<AudioSystem> a) {
    audio_ = a ? std::move(a) : makeNullAudio();
}
void Engine::setRenderer(std::unique_ptr<Renderer> r) {
    renderer_ = std::move(r);
}
void Engine::setPhysics(std::unique_ptr<PhysicsWorld> p) {
    physics_ = std::move(p);
}
void Engine::setNavigation(std::unique_ptr<NavigationWorld> n) {
    navigation_ = n ? std::move(n) : makeNullNavigation();
}
void Engine::setPlatform(std::unique_ptr<Platform> p) {
    platform_ = p ? std::move(p) : makeNullPlatform();
}

namespace {
SafeArea sane(SafeArea a) {
    for (float* v : {&a.left, &a.top, &a.right, &a.bottom})
        if (!(*v > 0) || !std::isfinite(*v)) *v = 0;
    return a;
}
} // namespace

void Engine::setSafeArea(SafeArea a) {
    config_.safeArea = sane(a);
}
void Engine::setReservedArea(SafeArea a) {
    reserved_ = sane(a);
}

SafeArea Engine::uiInsets() const {
    const SafeArea& s = config_.safeArea;
    return {std::max(s.left, reserved_.left), std::max(s.top, reserved_.top),
            std::max(s.right, reserved_.right), std::max(s.bottom, reserved_.bottom)};
}

void Engine::setDpi(float dpi) {
    config_.dpi = dpi >= 50 && dpi <= 2000 ? dpi : 0;
}

void Engine::addOverlay(Overlay* o) {
    if (o && std::find(overlays_.begin(), overlays_.end(), o) == overlays_.end()) overlays_.push_back(o);
}
void Engine::removeOverlay(Overlay* o) {
    std::erase(overlays_, o);
}

void Engine::runOverlays(double realDt) {
    // A copy (its storage kept): an overlay may remove itself while it runs.
    overlaysRunning_.assign(overlays_.begin(), overlays_.end());
    for (Overlay* o : overlaysRunning_) o->update(*this, realDt);
    portraitPrompt_->update(*this, realDt);
    gui_->beginPass(GuiPassKind::Repaint);
    for (Overlay* o : overlays_) o->draw(*gui_);
    portraitPrompt_->draw(*gui_);
}

// One frame, in this order (docs/ARCHITECTURE.md explains why):
//  1. input for the frame is installed, less the touches an overlay took (TouchGuard);
//  2. a pending scene load takes effect (or an asynchronous one advances);
//  3. components that have not started run onStart;
//  4. the physics ticks that are due, each: onPhysicsTick, the physics step, contact callbacks;
//  5. UI events (presses and clicks on UI elements);
//  6. frame ticks (onFrame);
//  7. delayed calls and timed routines that are due, then timed destruction;
//  8. late work (onLateFrame: camera follow);
//  9. GUI passes: layout, one per pointer event, repaint (the renderer draws after);
// 10. overlays, then the renderer draws it all;
// 11. objects destroyed during the frame are removed.
// While suspended only the input, the overlays and the renderer run.
void Engine::sceneStarted(World& world) {
    navigation_->prepare(world);
}

void Engine::frame(double realDt) {
    frame(realDt, FrameInput{});
}

void Engine::frame(double realDt, FrameInput in) {
    lastProfile_ = {};
    PhaseTimer timer(lastProfile_, profiling_);
    if (in.quitRequested) quitRequested_ = true;
    touchGuard_->filter(in.pointers, suspended_, realDt);
    input_->setFrame(std::move(in));
    if (suspended_) {
        gui_->beginFrame(config_.screenSize);
        runOverlays(realDt);
        timer.lap(FramePhase::Gui);
        if (renderer_) renderer_->render(*this);
        timer.lap(FramePhase::Render);
        return;
    }
    const int physicsTicks = clock_.beginFrame(realDt);
    timer.lap(FramePhase::Input);

    world_->beginFrame();
    scenes_->update();
    timer.lap(FramePhase::SceneLoad);
    world_->runStarts();
    timer.lap(FramePhase::Starts);

    for (int i = 0; i < physicsTicks; ++i) {
        clock_.setInPhysicsTick(true);
        world_->runPhysicsTicks();
        timer.lap(FramePhase::PhysicsTicks);
        physics_->step(clock_.fixedStep());
        timer.lap(FramePhase::PhysicsStep);
        physics_->deliverContacts(*world_);
        timer.lap(FramePhase::Contacts);
        clock_.setInPhysicsTick(false);
    }

    dispatchUi();
    UiSystem::dispatch(*world_, input_->frame().pointers, config_.screenSize);
    timer.lap(FramePhase::Ui);
    world_->runFrameTicks();
    timer.lap(FramePhase::FrameTicks);
    scheduler_.runDue();
    saveWatch_->update(prefs_->backend(), realDt);
    if (const char* line = saveWatch_->takeNotice()) saveNotice_->show(*world_, line);
    saveNotice_->update(*world_, realDt);
    world_->runTimedDestroys(clock_.nowPrecise());
    timer.lap(FramePhase::Scheduled);
    world_->runLateWork();
    timer.lap(FramePhase::LateWork);

    gui_->beginFrame(config_.screenSize);
    gui_->beginPass(GuiPassKind::Layout);
    world_->runGui(*gui_);
    for (const PointerEvent& e : input_->frame().pointers) {
        gui_->beginPass(GuiPassKind::Input, e);
        world_->runGui(*gui_);
    }
    gui_->beginPass(GuiPassKind::Repaint);
    world_->runGui(*gui_);
    runOverlays(realDt);
    timer.lap(FramePhase::Gui);

    if (renderer_) renderer_->render(*this);
    timer.lap(FramePhase::Render);
    world_->flushDestroyed();
    timer.lap(FramePhase::Destruction);
}

void Engine::queueUiPress(ObjectRef element, bool down) {
    uiPresses_.push_back({element, down});
}

void Engine::dispatchUi() {
    if (uiPresses_.empty()) return;
    uiPressing_.swap(uiPresses_);
    uiPresses_.clear();
    for (const UiPress& p : uiPressing_) {
        SceneObject* o = p.element.get();
        if (!o || !o->activeInHierarchy()) continue;
        UiButton* b = o->getComponent<UiButton>();
        if (!b) continue;
        PointerEvent e{0, p.down ? PointerPhase::Began : PointerPhase::Ended, {}};
        if (p.down)
            b->pointerDown(e);
        else
            b->pointerUp(e, true);
    }
    uiPressing_.clear();
}

namespace {

// Why an address is not opened, or "" for an https address with a host and nothing a
// command line or a browser could read as more than one address.
std::string_view unsafeAddress(std::string_view url) {
    if (url.substr(0, 8) != "https://") return "only https addresses are opened";
    for (char ch : url)
        if (static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7f)
            return "it contains spaces or control characters";
    std::string_view host = url.substr(8, url.find_first_of("/?#", 8) - 8);
    if (auto at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    if (host.empty() || host.front() == ':') return "it names no host";
    return {};
}

} // namespace

bool Engine::openUrl(std::string_view url) {
    auto refuse = [&](std::string_view why) {
        log::warning("refused to open address \"" + std::string(url) + "\": " + std::string(why));
        return false;
    };
    if (auto why = unsafeAddress(url); !why.empty()) return refuse(why);
    openedUrls_.emplace_back(url);
    if (auto why = platform_->openAddress(std::string(url)); !why.empty()) return refuse(why);
    return true;
}

} // namespace engine
