#include "engine/core/FrameProfile.h"

namespace engine {

const char* framePhaseName(FramePhase p) {
    switch (p) {
    case FramePhase::Input:
        return "input";
    case FramePhase::SceneLoad:
        return "scene load";
    case FramePhase::Starts:
        return "starts";
    case FramePhase::PhysicsTicks:
        return "physics ticks";
    case FramePhase::PhysicsStep:
        return "physics step";
    case FramePhase::Contacts:
        return "contacts";
    case FramePhase::Ui:
        return "ui events";
    case FramePhase::FrameTicks:
        return "frame ticks";
    case FramePhase::Scheduled:
        return "delayed calls and routines";
    case FramePhase::LateWork:
        return "late work";
    case FramePhase::Gui:
        return "gui passes";
    case FramePhase::Render:
        return "render";
    case FramePhase::Destruction:
        return "destruction";
    case FramePhase::Count:
        break;
    }
    return "?";
}

} // namespace engine
