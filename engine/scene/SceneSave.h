#pragma once
// Saving the open scene back to its file (the inspector's save): the file as it was read, with
// the fields edited by hand since the scene started written into it. What start-up work and
// play did to the scene is not saved, only the edits: a field set inside a template copy
// becomes an override of the copy.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace engine {

class Engine;

struct FieldEdit {
    std::string objectPath; // from a top-level object of the scene
    std::string component;  // type name; the first component of that type on the object
    std::string field;
    Value value;
};

// The scene file `text` with `edits` written into it, laid out as the scene generator lays out
// its files (written in SceneData.cpp). Returns an error text naming the file, object,
// component and field of an edit the file cannot hold, or "".
std::string editSceneText(std::string_view text, const std::string& file, const std::vector<FieldEdit>& edits,
                          std::string& out);
// Writes the current scene with its edits over the file it was read from, or to `file`. The old
// file is replaced only once the new one is whole; on any error nothing is written. Returns an
// error text or "".
std::string saveScene(Engine& engine, const std::string& file = {});

} // namespace engine
