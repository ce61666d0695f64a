/*
 * Turns a vertex and a fragment source into one linked GL program that a single object owns. Build
 * compiles both stages, links them and hands the program out by move; a failure comes back as an
 * error carrying GL's log. Uniform then looks locations up lazily and remembers them.
 */
#include "engine/front/sdl/GlShader.h"

#include <vector>

namespace Engine {

namespace {
std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the closing zero; a length of 0 still gets one zero byte, so the result
    // is "".
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    if (isProgram) glGetProgramInfoLog(object, length, nullptr, text.data());
    else glGetShaderInfoLog(object, length, nullptr, text.data());
    return text.data();
}

Result<GLuint> Compile(GLenum stage, const char* source) {
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::string log = InfoLog(s, false);
        // The log has to be read before this, as it goes with the shader.
        glDeleteShader(s);
        return Fail("shader does not compile: " + log);
    }
    return s;
}
}  // namespace

Result<GlShader> GlShader::Build(const char* vertexSource, const char* fragmentSource) {
    auto vs = Compile(GL_VERTEX_SHADER, vertexSource);
    if (!vs) return Fail(vs.error());
    auto fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (!fs) {
        glDeleteShader(*vs);
        return Fail(fs.error());
    }
    GlShader shader;
    shader.program = glCreateProgram();
    glAttachShader(shader.program, *vs);
    glAttachShader(shader.program, *fs);
    glLinkProgram(shader.program);
    // Still attached, the shaders are only marked here; GL frees them with the program.
    glDeleteShader(*vs);
    glDeleteShader(*fs);
    GLint ok = 0;
    glGetProgramiv(shader.program, GL_LINK_STATUS, &ok);
    // The early return destroys `shader`, whose destructor deletes the failed program.
    if (!ok) return Fail("shader program does not link: " + InfoLog(shader.program, true));
    return shader;
}

GlShader& GlShader::operator=(GlShader&& other) noexcept {
    if (this != &other) {
        if (program) glDeleteProgram(program);
        program = other.program;
        locations = std::move(other.locations);
        // Otherwise both destructors would delete the same program.
        other.program = 0;
    }
    return *this;
}

GlShader::~GlShader() {
    if (program) glDeleteProgram(program);
}

GLint GlShader::Uniform(const std::string& name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    GLint at = glGetUniformLocation(program, name.c_str());
    // A -1 is kept too, so an absent name asks GL once.
    locations.emplace(name, at);
    return at;
}

}  // namespace Engine
