#pragma once
// A linked GLES 3 program. Uniform locations are looked up once, when the renderer starts.
#include <string>

#include "engine/gl/GlApi.h"

namespace engine::gl {

class GlShader {
public:
    GlShader() = default;
    ~GlShader();
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;

    // Compiles and links; returns an error text or "". The sources get the version line.
    std::string build(const char* name, const char* vertex, const char* fragment);
    GLuint id() const { return program_; }
    GLint uniform(const char* name) const { return glGetUniformLocation(program_, name); }
    void use() const { glUseProgram(program_); }

private:
    GLuint program_ = 0;
};

} // namespace engine::gl
