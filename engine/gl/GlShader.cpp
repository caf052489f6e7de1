/*
 * Turns a vertex and a fragment source into one linked GL program and reports failure as text.
 * Both stages pass through the same compile step, and the first error skips the steps after it.
 * The stage objects are released on success and failure alike, so just the program outlives the
 * build.
 */
#include "engine/gl/GlShader.h"

#include <vector>

namespace engine::gl {
namespace {

// `out` holds a shader object even when compilation fails, so the caller has to delete it either
// way.
std::string compile(GLenum kind, const char* source, GLuint& out) {
    const char* parts[] = {"#version 300 es\nprecision highp float;\nprecision highp int;\n", source};
    out = glCreateShader(kind);
    glShaderSource(out, 2, parts, nullptr);
    glCompileShader(out);
    GLint ok = 0;
    glGetShaderiv(out, GL_COMPILE_STATUS, &ok);
    if (ok) return {};
    GLint len = 0;
    glGetShaderiv(out, GL_INFO_LOG_LENGTH, &len);
    // The reported length includes the closing null and is 0 without a log; one zeroed byte then
    // still reads as an empty string.
    std::vector<char> log(std::size_t(len > 1 ? len : 1), '\0');
    glGetShaderInfoLog(out, GLsizei(log.size()), nullptr, log.data());
    return std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
}

} // namespace

GlShader::~GlShader() {
    if (program_) glDeleteProgram(program_);
}

std::string GlShader::build(const char* name, const char* vertex, const char* fragment) {
    GLuint vs = 0, fs = 0;
    std::string err = compile(GL_VERTEX_SHADER, vertex, vs);
    if (err.empty()) err = compile(GL_FRAGMENT_SHADER, fragment, fs);
    if (err.empty()) {
        program_ = glCreateProgram();
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glLinkProgram(program_);
        GLint ok = 0;
        glGetProgramiv(program_, GL_LINK_STATUS, &ok);
        if (!ok) {
            GLint len = 0;
            glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &len);
            std::vector<char> log(std::size_t(len > 1 ? len : 1), '\0');
            glGetProgramInfoLog(program_, GLsizei(log.size()), nullptr, log.data());
            err = std::string("link: ") + log.data();
        }
    }
    // GL keeps a deleted shader alive while it is attached to a program, so this is fine after
    // linking.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return err.empty() ? err : std::string(name) + " " + err;
}

} // namespace engine::gl
