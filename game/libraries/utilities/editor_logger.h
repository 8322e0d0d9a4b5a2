#pragma once
// EditorLogger: debug logging and drawing entry points kept for the library's callers; in the game each
// returns at once.

#include <string>

#include "engine/math/rgba.h"
#include "engine/math/vec3.h"

namespace kv {
class SceneObject;
}  // namespace kv

namespace QuenlowGames::Utils {

class EditorLogger {
public:
    static void WriteLog(const std::string& /*logString*/) {}
    static void WriteLog(const std::string& /*logString*/, const kv::SceneObject* /*obj*/) {}
    static void WriteLogErr(const std::string& /*logString*/) {}
    static void WriteLogErr(const std::string& /*logString*/, const kv::SceneObject* /*obj*/) {}
    static void WriteLogWarning(const std::string& /*logString*/) {}
    static void WriteLogWarning(const std::string& /*logString*/, const kv::SceneObject* /*obj*/) {}
    static void DrawLine(kv::Vec3 /*start*/, kv::Vec3 /*end*/, kv::Rgba /*color*/) {}
    static void DrawRay(kv::Vec3 /*start*/, kv::Vec3 /*direction*/, kv::Rgba /*color*/) {}
};

}  // namespace QuenlowGames::Utils
