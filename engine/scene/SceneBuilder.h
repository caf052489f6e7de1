#pragma once
// Builds scene objects from their descriptions: components through their registration,
// references resolved once the whole file is built, nothing live until the caller wakes it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DataTypes.h"
#include "engine/scene/SceneDesc.h"

namespace engine {

class World;
class SceneObject;
class Transform;
class TemplateLibrary;

// A scene build that can be spread over frames: step() builds some top-level objects,
// finish() resolves references; what is not taken is discarded.
class SceneBuild {
public:
    SceneBuild(World& world, const SceneDesc& scene, TemplateLibrary& templates);
    ~SceneBuild();
    SceneBuild(const SceneBuild&) = delete;
    SceneBuild& operator=(const SceneBuild&) = delete;

    std::string step(std::size_t maxObjects);
    bool built() const;
    float fraction() const; // of top-level objects built
    std::string finish();
    std::vector<SceneObject*> take();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class SceneBuilder {
public:
    // Builds every top-level object of a scene, dormant. On error nothing is left behind and
    // the message names the file, the object path and the field.
    static std::string buildScene(World& world, const SceneDesc& scene, TemplateLibrary& templates,
                                  std::vector<SceneObject*>& roots);
    // Builds one template's objects under `parent`, dormant; nullptr if it cannot be built.
    static SceneObject* instantiate(World& world, const TemplateRef& templ, Transform* parent);
    // Builds a template once and throws it away, to find its errors at load time. `incomplete`:
    // the first required field the template leaves empty (a scene's copy of it may set it; a
    // copy made in play cannot), else "".
    static std::string validateTemplate(World& world, const std::string& name, const ObjectDesc& desc,
                                        TemplateLibrary& templates, std::string& incomplete);
};

} // namespace engine
