#pragma once
// Helpers for the tests that hold the built models to their icon generators: drawn bounds, and the
// parts a generator prints with --dump-parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

namespace ContentTests {

struct Bounds {
    Engine::Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    void Add(Engine::Vector3 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    Engine::Vector3 size() const { return hi - lo; }
};

// Every vertex of every renderer under the object, in world space, or in `frame`'s local space
// when one is given.
inline Bounds DrawnBounds(const Engine::GameObject& root, int* renderers = nullptr,
                          const Engine::Transform* frame = nullptr) {
    Bounds b;
    int n = 0;
    for (const Engine::MeshRenderer* r : root.GetComponentsInChildren<Engine::MeshRenderer>(true)) {
        if (!r->mesh) continue;
        ++n;
        for (const Engine::Vector3& v : r->mesh->vertices) {
            const Engine::Vector3 p = r->transform().TransformPoint(v);
            b.Add(frame ? frame->InverseTransformPoint(p) : p);
        }
    }
    if (renderers) *renderers = n;
    return b;
}

// One part as a generator prints it: its mesh by vertex count, its colour and its bounds.
struct GeneratorPart {
    size_t vertices = 0;
    float values[9] = {};  // colour r g b, bounds' low x y z, high x y z
};

// A generator's --dump-parts output: per model a header line of `headerWords` words (the kind,
// the model's key words, the part count last), then one line per part. The key is the words
// between the kind and the count, joined by spaces.
inline std::vector<std::pair<std::string, std::vector<GeneratorPart>>> RunDumpParts(const std::string& command,
                                                                                    int headerWords) {
    std::vector<std::pair<std::string, std::vector<GeneratorPart>>> models;
    FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    if (!pipe) return models;
    std::string out;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    EXPECT_EQ(::pclose(pipe), 0) << command;
    std::istringstream lines(out);
    std::string kind;
    while (lines >> kind) {
        std::string key, word;
        for (int i = 0; i + 2 < headerWords && lines >> word; ++i) key += (key.empty() ? "" : " ") + word;
        size_t count = 0;
        lines >> count;
        std::vector<GeneratorPart> parts(count);
        for (GeneratorPart& p : parts) {
            lines >> p.vertices;
            for (float& v : p.values) lines >> v;
        }
        EXPECT_TRUE(lines) << kind << " " << key;
        if (!lines) break;
        models.emplace_back(key, std::move(parts));
    }
    return models;
}

// The children of `model` are the generator's parts one for one: the same mesh (by its vertex
// count), colour and place (by their bounds in `frame`'s space, world space when none).
inline void ExpectPartForPart(const Engine::GameObject& model, const std::vector<GeneratorPart>& parts,
                              const Engine::Transform* frame = nullptr) {
    const auto& children = model.transform().children();
    ASSERT_EQ(children.size(), parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        const Engine::GameObject& child = *children[i]->gameObject();
        SCOPED_TRACE("part " + std::to_string(i) + " " + child.name);
        const auto* r = child.GetComponent<Engine::MeshRenderer>();
        ASSERT_TRUE(r && r->mesh);
        EXPECT_EQ(r->mesh->vertices.size(), parts[i].vertices);
        const Bounds b = DrawnBounds(child, nullptr, frame);
        const float want[9] = {r->color.r, r->color.g, r->color.b, b.lo.x, b.lo.y, b.lo.z, b.hi.x, b.hi.y, b.hi.z};
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(parts[i].values[k], want[k], 2e-4f) << "value " << k;
    }
}

}  // namespace ContentTests
