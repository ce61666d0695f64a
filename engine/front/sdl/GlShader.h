#pragma once
// A linked GL program and its uniform locations by name. Needs a current GL context for its whole
// life.
#include <epoxy/gl.h>

#include <map>
#include <string>

#include "engine/core/Result.h"

namespace Engine {

class GlShader {
public:
    static Result<GlShader> Build(const char* vertexSource, const char* fragmentSource);
    GlShader() = default;
    GlShader(GlShader&& other) noexcept : program(other.program), locations(std::move(other.locations)) { other.program = 0; }
    GlShader& operator=(GlShader&& other) noexcept;
    GlShader(const GlShader&) = delete;
    GlShader& operator=(const GlShader&) = delete;
    ~GlShader();

    void Use() const { glUseProgram(program); }
    // -1 (ignored by glUniform*) for a name the compiler optimised away.
    GLint Uniform(const std::string& name);

private:
    GLuint program = 0;
    std::map<std::string, GLint> locations;
};

}  // namespace Engine
