#include "engine/imgui/Inspector.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <imgui_stdlib.h>

#include "engine/core/Component.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameProfile.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneSave.h"
#include "engine/scene/TypeSchema.h"

namespace engine::imgui {
namespace {

// Splits on spaces alone. A token that does not parse still adds a 0, so later numbers keep their
// places: "1 x 3" gives 1, 0, 3.
std::vector<float> floats(std::string_view text) {
    std::vector<float> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        std::size_t end = std::min(text.find(' ', pos), text.size());
        // Only trailing spaces lead here: pos has reached the size, end is the size too, and no
        // token is left.
        if (end <= pos) break;
        float v = 0;
        std::from_chars(text.data() + pos, text.data() + end, v);
        out.push_back(v);
        pos = end;
    }
    return out;
}

// What the registration says of a field beyond its name: its description, unit and range.
std::string fieldNote(const FieldInfo& f) {
    std::string note = f.about;
    if (!f.unit.empty()) note += (note.empty() ? "" : "\n") + std::string("unit: ") + f.unit;
    if (f.range) {
        char buf[64];
        if (std::isinf(f.range->max))
            std::snprintf(buf, sizeof buf, "at least %g", f.range->min);
        else
            std::snprintf(buf, sizeof buf, "%g to %g", f.range->min, f.range->max);
        note += (note.empty() ? "" : "\n") + std::string("range: ") + buf;
    }
    return note;
}

} // namespace

// The context must exist before the style, the IO settings and the two backends are touched. The
// filter is installed last, so takes is not called before ImGui can process an event.
Inspector::Inspector(sdl::Window& window, bool profiling) : window_(window), profiling_(profiling) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // a developer panel leaves no files behind
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Alpha = 0.94f;
    ImGui_ImplSDL2_InitForOpenGL(window.sdlWindow(), window.glContext());
    ImGui_ImplOpenGL3_Init("#version 300 es");
    window_.setEventFilter(this);
}

// Undoes the constructor in reverse: first the filter, so no event reaches a dying GUI, then the
// backends, which need the context, then the context. The window must outlive the inspector, as it
// is used here.
Inspector::~Inspector() {
    window_.setEventFilter(nullptr);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

void Inspector::toggle() {
    open_ = !open_;
}

bool Inspector::takes(const SDL_Event& ev) {
    if (!open_) return false;
    // F1 closes the panel through the game's own key handling.
    if ((ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) && ev.key.keysym.sym == SDLK_F1) return false;
    // F2 saves the replay, as the button does: a bug is caught the moment it shows.
    if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_F2 && !ev.key.repeat) {
        if (onSaveReplay) status_ = onSaveReplay();
        return true;
    }
    if (ev.type == SDL_KEYUP && ev.key.keysym.sym == SDLK_F2) return true;
    ImGui_ImplSDL2_ProcessEvent(&ev);
    const ImGuiIO& io = ImGui::GetIO();
    switch (ev.type) {
    // Ups always reach the game, so nothing it saw go down stays held.
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
        return io.WantCaptureMouse;
    case SDL_MOUSEMOTION:
        return io.WantCaptureMouse && !(ev.motion.state & SDL_BUTTON_LMASK);
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
        return io.WantCaptureKeyboard;
    default:
        return false;
    }
}

void Inspector::render(Engine& engine) {
    // Set before the early return, so the first call after closing puts profiling back to what the
    // run asked for.
    engine.setProfiling(open_ || profiling_);
    if (!open_) return;
    // Both backends go before ImGui::NewFrame, which uses the display size, time and input they
    // supply.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();

    // With no ini file, this condition places the window once per run; after that it stays where
    // the user drags it.
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(330, 420), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Scene")) drawScene(engine);
    // ImGui wants End after each Begin, even when Begin returns false for a collapsed window, so
    // it stands outside the if.
    ImGui::End();

    const float width = ImGui::GetIO().DisplaySize.x;
    // Placed from the right edge: at a width of 1280 the window spans 880 to 1270, leaving a
    // margin of 10.
    ImGui::SetNextWindowPos(ImVec2(width - 400, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(390, 420), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Object")) drawObject(engine);
    ImGui::End();

    ImGui::SetNextWindowPos(ImVec2(10, 440), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(330, 270), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Time")) drawTime(engine);
    ImGui::End();

    ImGui::SetNextWindowPos(ImVec2(width - 400, 440), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(390, 270), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Preferences")) drawPreferences(engine.prefs());
    ImGui::End();

    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void Inspector::drawScene(Engine& engine) {
    World& world = engine.world();
    ImGui::Text("%s: %zu objects", engine.scenes().currentName().c_str(), world.objectCount());
    const std::size_t edits = engine.scenes().edits().size();
    if (ImGui::Button(("save the scene file (" + std::to_string(edits) + " edits)").c_str())) {
        const std::string err = saveScene(engine);
        status_ = err.empty() ? "saved " + engine.scenes().currentFile() : err;
    }
    ImGui::Separator();
    // Depth first from the top-level objects, as the scene file nests them.
    auto node = [&](auto& self, SceneObject& o) -> void {
        if (o.destroyPending()) return;
        const auto& children = o.transform().children();
        ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
        if (children.empty()) flags |= ImGuiTreeNodeFlags_Leaf;
        if (selected_.get() == &o) flags |= ImGuiTreeNodeFlags_Selected;
        if (!o.activeInHierarchy())
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        const bool tagged = o.tag() != "Untagged" && !o.tag().empty();
        const bool opened = ImGui::TreeNodeEx(&o, flags, "%s%s%s%s", o.name().c_str(), tagged ? "  [" : "",
                                              tagged ? o.tag().c_str() : "", tagged ? "]" : "");
        if (!o.activeInHierarchy()) ImGui::PopStyleColor();
        if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = &o;
        if (!opened) return;
        for (Transform* c : children) self(self, c->object());
        ImGui::TreePop();
    };
    for (SceneObject* o : world.objects())
        if (!o->transform().parent()) node(node, *o);
}

void Inspector::drawObject(Engine& engine) {
    SceneObject* o = selected_.get();
    if (!o) {
        // Until one is picked, the first tagged top-level object: what the game itself looks up.
        for (SceneObject* t : engine.world().objects())
            if (!t->transform().parent() && !t->destroyPending() && t->tag() != "Untagged") {
                selected_ = o = t;
                break;
            }
    }
    if (!o) {
        ImGui::TextDisabled("Select an object in the scene tree.");
        return;
    }
    World& world = engine.world();
    const std::string path = world.pathOf(*o);
    ImGui::TextWrapped("%s", path.c_str());
    ImGui::Text("tag %s, %s", o->tag().c_str(),
                o->activeInHierarchy() ? "active"
                                       : (o->activeSelf() ? "inactive (a parent is)" : "inactive"));
    const Vec3 p = o->transform().position();
    ImGui::Text("position %.2f %.2f %.2f", p.x, p.y, p.z);
    ImGui::PushItemWidth(-ImGui::GetWindowWidth() * 0.42f); // room for the field names
    for (const auto& c : o->components()) {
        const ComponentType& type = c->type();
        ImGui::PushID(c.get());
        const std::string header = type.name + (c->enabled() ? "" : " (disabled)");
        if (ImGui::CollapsingHeader(header.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            for (const auto& f : type.fields) {
                const char* name = f->name.c_str();
                const std::string& kind = f->typeName;
                auto text = getFieldText(*c, f->name);
                std::optional<std::string> edited;
                if (!text) {
                    ImGui::TextDisabled("%s", name);
                    ImGui::SameLine();
                    ImGui::TextWrapped("%s", valueLine(getField(*c, f->name).value_or(Value())).c_str());
                } else if (kind == "boolean") {
                    bool b = *text == "true";
                    if (ImGui::Checkbox(name, &b)) edited = b ? "true" : "false";
                } else if (kind == "integer") {
                    int i = std::atoi(text->c_str());
                    if (ImGui::InputInt(name, &i)) edited = std::to_string(i);
                } else if (kind == "number") {
                    float v = std::strtof(text->c_str(), nullptr);
                    if (ImGui::DragFloat(name, &v, 0.05f)) edited = formatScriptNumber(double(v));
                } else if (kind == "string") {
                    std::string s = *text;
                    if (ImGui::InputText(name, &s, ImGuiInputTextFlags_EnterReturnsTrue)) edited = s;
                } else {
                    std::vector<float> v = floats(*text);
                    v.resize(4);
                    const int n = kind == "2-vector" ? 2 : kind == "3-vector" ? 3 : 4;
                    if (ImGui::DragScalarN(name, ImGuiDataType_Float, v.data(), n, 0.05f)) {
                        std::string joined;
                        for (int i = 0; i < n; ++i)
                            joined += (i ? " " : "") + formatScriptNumber(double(v[i]));
                        edited = joined;
                    }
                }
                if (ImGui::IsItemHovered() && (f->range || !f->unit.empty() || !f->about.empty()))
                    ImGui::SetTooltip("%s", fieldNote(*f).c_str());
                if (!edited) continue;
                if (auto err = setFieldText(*c, f->name, *edited); !err.empty()) {
                    status_ = err;
                    continue;
                }
                engine.scenes().noteEdit(*c, f->name);
                if (edited->find('"') != std::string::npos) {
                    status_ = "a value with a double quote cannot be recorded: replays will differ";
                } else if (onEdit) {
                    onEdit({ScriptEdit::Kind::Field, 0, path, type.name, f->name, *edited, 0});
                }
            }
        }
        ImGui::PopID();
    }
    ImGui::PopItemWidth();
    if (!status_.empty()) ImGui::TextWrapped("%s", status_.c_str());
}

void Inspector::drawTime(Engine& engine) {
    float scale = engine.clock().scale();
    auto setScale = [&](float s) {
        engine.clock().setScale(s);
        // Records the scale read back from the clock, not the one asked for, so a replay gets what
        // the clock really took.
        if (onEdit) onEdit({ScriptEdit::Kind::TimeScale, double(engine.clock().scale()), {}, {}, {}, {}, 0});
    };
    if (ImGui::SliderFloat("time scale", &scale, 0.0f, 4.0f, "%.2f")) setScale(scale);
    if (ImGui::Button("pause")) setScale(0);
    ImGui::SameLine();
    // Goes to 1, not to the scale in force before the pause.
    if (ImGui::Button("1x")) setScale(1);
    ImGui::SameLine();
    ImGui::Text("game time %.2f s, frame %ld", engine.clock().now(), long(engine.clock().frame()));

    const FrameProfile& profile = engine.lastFrameProfile();
    ImGui::Separator();
    ImGui::Text("last frame: %.3f ms", profile.total() * 1000);
    if (ImGui::BeginTable("profile", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp)) {
        // The index doubles as the FramePhase, so seconds must stay in that enum's order. Times
        // are in seconds: 0.004 shows as 4.000 ms.
        for (std::size_t i = 0; i < profile.seconds.size(); ++i) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(framePhaseName(FramePhase(i)));
            ImGui::TableNextColumn();
            ImGui::Text("%.3f ms", profile.seconds[i] * 1000);
        }
        ImGui::EndTable();
    }
    ImGui::Separator();
    // The button is the first operand so that it is drawn even when no callback is set.
    if (ImGui::Button("save the last minute as a replay (F2)") && onSaveReplay) status_ = onSaveReplay();
}

void Inspector::drawPreferences(Preferences& store) {
    auto set = [&](const std::string& key, std::int32_t v) {
        store.setInt(key, v);
        if (onEdit) onEdit({ScriptEdit::Kind::Pref, 0, key, {}, {}, {}, v});
    };
    const auto all = store.backend().all();
    if (all.empty()) ImGui::TextDisabled("The store is empty.");
    if (ImGui::BeginTable("prefs", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp)) {
        for (const auto& [key, value] : all) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(key.c_str());
            ImGui::TableNextColumn();
            int v = value;
            ImGui::PushID(key.c_str());
            ImGui::SetNextItemWidth(-1);
            if (ImGui::InputInt("##v", &v, 1, 100, ImGuiInputTextFlags_EnterReturnsTrue) && v != value)
                set(key, v);
            ImGui::PopID();
        }
        ImGui::EndTable();
    }
    ImGui::Separator();
    ImGui::SetNextItemWidth(150);
    ImGui::InputText("##key", &newPrefKey_);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(100);
    ImGui::InputInt("##value", &newPrefValue_, 0);
    ImGui::SameLine();
    // Keys are single words in the store and in a replay's lines.
    const bool valid = !newPrefKey_.empty() && newPrefKey_.find_first_of(" \t#\"") == std::string::npos;
    if (ImGui::Button("add") && valid) set(newPrefKey_, newPrefValue_);
}

} // namespace engine::imgui
