/*
 * Draws one frame of the world: Init compiles the shaders and sets up the buffers once, and Draw
 * then runs each frame on the thread that holds the GL context. Draw takes the main camera's
 * matrices and runs the passes in a fixed order: opaque meshes, sky, see-through meshes, outlines,
 * lines, particles. Each pass collects its components from the Runtime, turns them into draw items
 * or a float array, and adds to the shared frame counts. The passes also share GL state (depth
 * test and writes, blending, stencil, bound program), so each relies on what the one before left
 * set.
 */
#include "engine/window/SceneRenderer.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/world/Camera.h"

namespace engine {
namespace {
constexpr const char* DirtMask = "_DirtMask";
constexpr const char* Emission = "_EMISSION";
constexpr const char* EmissionColor = "_EmissionColor";

// The outline offset is worked out in normalised device units and multiplied by clip.w, which
// cancels the later perspective divide, so the width stays the same in pixels at any distance. The
// viewport spans 2 units: 3 pixels at 1920 wide is 3 * 2 / 1920 = 0.003125. Where the normal
// points straight at the eye the direction is near zero and is left unnormalised, which avoids
// dividing by zero. uSunDirection is the way the light travels, hence the minus in the diffuse
// term.
const char* MeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uNormalMatrix;
uniform mat4 uViewProj;
uniform float uOutlinePixels;
uniform vec2 uViewport;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
out vec3 vLightFront;
out vec3 vLightBack;
out vec2 vUv;
out vec4 vColor;
// The light a face turned along n receives: the sun, and the sky above and the ground below,
// so faces turned from the sun keep their shape.
vec3 Light(vec3 n) {
    float diffuse = max(dot(n, -uSunDirection), 0.0);
    return uAmbient * mix(0.75, 1.25, n.y * 0.5 + 0.5) + uSunColor * diffuse;
}
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec3 vNormal = normalize(mat3(uNormalMatrix) * aNormal);
    // Lit per vertex, for either side a face shows (open meshes are seen from behind too): the
    // light is a directional sun without highlights, so the faces look as if lit per pixel.
    vLightFront = Light(vNormal);
    vLightBack = Light(-vNormal);
    vUv = aUv;
    vColor = aColor;
    vec4 clip = uViewProj * world;
    if (uOutlinePixels > 0.0) {
        // The outline hull: pushed out along the normal by a fixed number of screen pixels.
        vec4 tip = uViewProj * vec4(world.xyz + vNormal * 0.01, 1.0);
        vec2 dir = tip.xy / max(tip.w, 1e-4) - clip.xy / max(clip.w, 1e-4);
        if (dot(dir, dir) > 1e-12) dir = normalize(dir);
        clip.xy += dir * uOutlinePixels * 2.0 / uViewport * clip.w;
    }
    gl_Position = clip;
}
)";

// Built once per material kind (see MeshVariant): the software rasteriser of the test machines
// runs both sides of a branch, so a sampler a material does not use costs as much as one it does.
const char* MeshFragment = R"(
out vec4 fragColor;
#ifdef FLAT
uniform vec4 uFlatColor;
void main() { fragColor = uFlatColor; }
#else
in vec3 vLightFront;
in vec3 vLightBack;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform sampler2D uDirtMask;
uniform vec4 uDirtColor;
uniform vec3 uEmission;
void main() {
    vec4 base = uColor * vColor;
#ifdef MAIN_TEX
    base *= texture(uMainTex, vUv);
#endif
#ifdef DIRT_MASK
    float dirt = clamp(texture(uDirtMask, vUv).g, 0.0, 1.0);
    base.rgb = mix(base.rgb, uDirtColor.rgb, dirt * uDirtColor.a);
#endif
    fragColor = vec4(base.rgb * (gl_FrontFacing ? vLightFront : vLightBack) + uEmission, base.a);
}
#endif
)";

// One triangle that covers the screen, made from gl_VertexID without any buffer: ids 0, 1, 2 give
// (-1,-1), (3,-1), (-1,3). Its z and w are both 1, so its depth is exactly the far plane. The view
// ray is the unprojected far point minus the near one, so no eye position is needed.
const char* SkyVertex = R"(#version 330 core
uniform mat4 uInverseViewProj;
out vec3 vDirection;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vec4 far = uInverseViewProj * vec4(p, 1.0, 1.0);
    vec4 near = uInverseViewProj * vec4(p, -1.0, 1.0);
    vDirection = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Above the horizon the power 0.6 makes the zenith colour come in quickly: at up = 0.1 the mix is
// already about 0.25. Below it the ground colour is complete at up = -0.25, since 0.25 * 4 = 1.
const char* SkyFragment = R"(#version 330 core
in vec3 vDirection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    float up = normalize(vDirection).y;
    vec3 c = up >= 0.0 ? mix(uHorizon, uZenith, pow(up, 0.6)) : mix(uHorizon, uGround, min(-up * 4.0, 1.0));
    fragColor = vec4(c, 1.0);
}
)";

// There is no model matrix: DrawLines has already put the positions in world space.
const char* LineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* LineFragment = R"(#version 330 core
in vec4 vColor;
uniform vec4 uTint;
out vec4 fragColor;
void main() { fragColor = vColor * uTint; }
)";

// One instance is one particle. The ids 0 to 3 give the corners (-1,-1), (1,-1), (-1,1), (1,1), in
// the order a triangle strip needs; the size is the full width, hence the 0.5.
const char* ParticleVertex = R"(#version 330 core
layout(location = 0) in vec4 aCentreSize;
layout(location = 1) in float aLife;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out float vLife;
void main() {
    vec2 corner = vec2(gl_VertexID & 1, (gl_VertexID >> 1) & 1) * 2.0 - 1.0;
    vCorner = corner;
    vLife = aLife;
    vec3 p = aCentreSize.xyz + (uRight * corner.x + uUp * corner.y) * aCentreSize.w * 0.5;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// r is the squared distance from the centre, so the quad becomes a disc that fades to its rim:
// halfway out r is 0.25 and alpha is scaled by 0.75. Life runs down from 1 to 0 and only its last
// third fades: 0.2 gives 0.6.
const char* ParticleFragment = R"(#version 330 core
in vec2 vCorner;
in float vLife;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    float r = dot(vCorner, vCorner);
    if (r > 1.0) discard;
    fragColor = vec4(uColor.rgb, uColor.a * (1.0 - r) * clamp(vLife * 3.0, 0.0, 1.0));
}
)";

// The material's colour alone decides which list an item joins; alpha from a texture or from
// vertex colours plays no part.
bool Transparent(const Material& m) { return m.color.a < 0.999f; }

// Whether a box in an object's own space can show: false when all its corners lie beyond one
// side of the view.
bool InView(const glm::mat4& modelViewProj, glm::vec3 lo, glm::vec3 hi) {
    // One counter for each side of the clip volume. A box is rejected only when a single counter
    // reaches 8; corners outside different sides prove nothing, so a large box around the camera
    // is kept.
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the corner: i = 5 takes hi.x, lo.y, hi.z. The tests compare with w
        // instead of dividing by it, so corners behind the eye need no special case.
        glm::vec4 c = modelViewProj * glm::vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1.0f);
        outside[0] += c.x < -c.w;
        outside[1] += c.x > c.w;
        outside[2] += c.y < -c.w;
        outside[3] += c.y > c.w;
        outside[4] += c.z < -c.w;
        outside[5] += c.z > c.w;
    }
    for (int n : outside)
        if (n == 8) return false;
    return true;
}
}  // namespace

// One draw of one mesh with one material; a renderer with three materials yields three items. The
// pointers are borrowed, so an item must not outlive the DrawMeshes call that built it.
struct SceneRenderer::DrawItem {
    GpuMesh* mesh;
    const Material* material;
    glm::mat4 model;
    float depth;  // squared distance from the eye, for sorting the see-through ones
    // Null unless the outline is highlighted at this moment, so the later passes test the pointer
    // alone.
    const Outline* outline;
};

bool SceneRenderer::Init(std::string& error) {
    // The index is itself the set of bits: variant 3 has both the texture and the mask.
    // SetMaterial computes the same index. The version line has to come before the defines, which
    // is why MeshFragment carries none of its own.
    for (int v = 0; v < MeshVariants; ++v) {
        std::string fragment = std::string("#version 330 core\n") + ((v & MainTexBit) ? "#define MAIN_TEX\n" : "") +
                               ((v & DirtMaskBit) ? "#define DIRT_MASK\n" : "") + MeshFragment;
        if (!meshPrograms[v].Build(MeshVertex, fragment.c_str(), error)) return false;
        // The program is made current before its samplers are set. Units 0 and 1 must match the
        // units SetMaterial binds the main texture and the mask to.
        meshPrograms[v].Use();
        meshPrograms[v].Set("uMainTex", 0);
        meshPrograms[v].Set("uDirtMask", 1);
    }
    const std::string flat = std::string("#version 330 core\n#define FLAT\n") + MeshFragment;
    // The outline uses the same vertex shader as the meshes, so with no offset its hull lands
    // exactly on the mesh.
    if (!outlineProgram.Build(MeshVertex, flat.c_str(), error) || !skyProgram.Build(SkyVertex, SkyFragment, error) ||
        !lineProgram.Build(LineVertex, LineFragment, error) ||
        !particleProgram.Build(ParticleVertex, ParticleFragment, error))
        return false;
    // Textures() dereferences this pointer, so it may be called only after Init has succeeded.
    textures = std::make_unique<GpuTextureCache>();
    // The core profile refuses to draw without a vertex array bound, even when no attribute is
    // read; the sky uses this one.
    glGenVertexArrays(1, &emptyVao);

    glGenVertexArrays(1, &lineVao);
    glGenBuffers(1, &lineBuffer);
    // A line vertex is 7 floats, position then colour, so the colour starts at byte 12 of 28. Each
    // attribute pointer remembers the buffer bound at the time of the call, so the buffer has to
    // be bound first; later uploads to the same buffer keep the layout.
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));

    glGenVertexArrays(1, &particleVao);
    glGenBuffers(1, &particleBuffer);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    // A divisor of 1 advances the attribute once per instance, so all four corners of a quad read
    // the same particle.
    glVertexAttribDivisor(0, 1);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(1, 1);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    return true;
}

void SceneRenderer::Draw(glm::ivec2 viewport) {
    // Cleared before the early return below, so a frame without a camera reports zeros.
    stats = SceneFrameStats{};
    meshes.BeginFrame();
    textures->Sweep();
    glViewport(0, 0, viewport.x, viewport.y);
    glClearStencil(0);
    // glClear obeys the write masks, so both must be open here or the old depth and stencil would
    // survive into this frame.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    Camera* camera = Camera::Main();
    if (!camera) {
        // Nothing looks at the world: the interface alone is drawn, over the horizon's colour.
        glClearColor(lighting.skyHorizon.r, lighting.skyHorizon.g, lighting.skyHorizon.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        return;
    }
    // The sky covers every pixel the meshes leave, so the colour needs no clearing.
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Applied from right to left: world to camera, then camera to clip space.
    glm::mat4 viewProj = camera->ProjectionMatrix() * camera->WorldToCameraMatrix();
    glm::vec3 eye = camera->GetTransform().Position();
    DrawMeshes(viewProj, eye, viewport);  // with the sky after the opaque ones
    DrawLines(viewProj, eye);
    DrawParticles(viewProj, *camera);
    glBindVertexArray(0);
    glUseProgram(0);
}

void SceneRenderer::DrawSky(const glm::mat4& viewProj, const glm::vec3&) {
    // At the far plane, behind everything drawn so far.
    glEnable(GL_DEPTH_TEST);
    // The sky's depth equals the cleared depth of 1 exactly; a strict less-than test would reject
    // it everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    skyProgram.Use();
    skyProgram.Set("uInverseViewProj", glm::inverse(viewProj));
    skyProgram.Set("uZenith", lighting.skyZenith);
    skyProgram.Set("uHorizon", lighting.skyHorizon);
    skyProgram.Set("uGround", lighting.ground);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

// Selects the shader variant and sets what differs between materials. The light and view uniforms
// must already be set on every variant, which DrawMeshes does at its start.
void SceneRenderer::SetMaterial(const Material& m) {
    // Without a texture (or one that failed to load) the surface is its plain colour.
    GLuint main = textures->Get(m.MainTexture());
    auto mask = m.GetTexture(DirtMask);
    // The cache's white texture counts as no texture, so such a material gets the variant that
    // skips the sampler. A texture and a mask together give 1 | 2 = 3.
    const int variant = (main != textures->White() ? MainTexBit : 0) | (mask ? DirtMaskBit : 0);
    GlProgram& program = meshPrograms[variant];
    // Switches program only on a change, which is valid only while currentMesh matches what is
    // really bound; code that binds another program in between has to reset it.
    if (&program != currentMesh) {
        program.Use();
        currentMesh = &program;
    }
    program.Set("uColor", m.color);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, main);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, mask ? textures->Get(mask) : textures->White());
    // Sent even when it is zero: a uniform keeps its last value in its program, so the glow of an
    // earlier material would otherwise carry over.
    glm::vec3 emission(0);
    if (m.IsKeywordEnabled(Emission)) {
        emission = glm::vec3(m.GetColor(EmissionColor));
        // A keyword without a colour still shows: a soft glow of the surface's own colour.
        if (!m.HasProperty(EmissionColor)) emission = glm::vec3(m.color) * 0.6f;
    }
    program.Set("uEmission", emission);
}

// Collects the visible items into two lists, sorts them, then draws opaque, sky, see-through and
// outlines. The outlines come last because they depend on the stencil marks left by both lists.
void SceneRenderer::DrawMeshes(const glm::mat4& viewProj, const glm::vec3& eye, glm::ivec2 viewport) {
    std::vector<DrawItem> opaque, seeThrough;
    for (MeshRenderer* r : Runtime::Current().FindObjectsOfType<MeshRenderer>()) {
        if (!r->IsEnabled() || r->IsDestroyPending()) continue;
        GameObject& o = r->GetGameObject();
        auto* filter = o.GetComponent<MeshFilter>();
        if (!filter || !filter->sharedMesh) continue;
        GpuMesh* gpu = meshes.Prepare(filter->sharedMesh);
        if (!gpu) continue;
        const Outline* outline = o.GetComponentInParent<Outline>();
        if (outline && !outline->IsHighlighted()) outline = nullptr;
        const glm::mat4& model = o.GetTransform().LocalToWorld();
        // A mesh culled here gets no item, and so no outline either.
        if (!InView(viewProj * model, filter->sharedMesh->BoundsMin(), filter->sharedMesh->BoundsMax())) continue;
        glm::vec3 centre = glm::vec3(model * glm::vec4((filter->sharedMesh->BoundsMin() + filter->sharedMesh->BoundsMax()) * 0.5f, 1));
        // The squared distance sorts the same way as the distance and saves the root. It is
        // measured to the centre of the bounds, so sorting is by whole object, not by triangle.
        float depth = glm::dot(centre - eye, centre - eye);
        // Static because the items keep a pointer to it; it also stands in for null entries in a
        // material list.
        static const Material fallback("Default-Material");
        if (r->materials.empty()) opaque.push_back({gpu, &fallback, model, depth, outline});
        // Each material draws the whole mesh again, not a part of it.
        for (auto& m : r->materials) {
            const Material* mat = m ? m.get() : &fallback;
            (Transparent(*mat) ? seeThrough : opaque).push_back({gpu, mat, model, depth, outline});
        }
    }
    // Near to far for the opaque ones, so hidden pixels fail the depth test before shading; far to
    // near for the see-through ones, so they blend over what is behind them.
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) { return a.depth < b.depth; });
    std::sort(seeThrough.begin(), seeThrough.end(), [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });

    // Uniforms belong to a program, so the frame's values go to all five. Resetting uOutlinePixels
    // also clears the width the outline program kept from the previous frame.
    for (GlProgram* p : {&meshPrograms[0], &meshPrograms[1], &meshPrograms[2], &meshPrograms[3], &outlineProgram}) {
        p->Use();
        p->Set("uViewProj", viewProj);
        p->Set("uViewport", glm::vec2(viewport));
        p->Set("uSunDirection", lighting.sunDirection);
        p->Set("uSunColor", lighting.sunColor);
        p->Set("uAmbient", lighting.ambient);
        p->Set("uDirtColor", lighting.dirt);
        p->Set("uOutlinePixels", 0.0f);
    }
    // This is the program the loop left bound. It equals no mesh variant, so the first SetMaterial
    // is sure to switch.
    currentMesh = &outlineProgram;
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal also lets the second material of a mesh pass at the very depth the first one
    // wrote.
    glDepthFunc(GL_LEQUAL);
    // Writes 1 where a fragment passes the depth test. Parts of a highlighted mesh hidden behind
    // others stay unmarked, so the outline pass fills them with its flat colour.
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);

    auto drawItem = [&](const DrawItem& d) {
        // A closed mesh never shows its inside, so its back faces can be skipped; an open one is
        // drawn from both sides and the shader picks the light for the side seen.
        if (d.mesh->closed) glEnable(GL_CULL_FACE);
        else glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // The view flips z (the engine's world is left-handed), so outward faces come out clockwise.
        glFrontFace(GL_CW);
        // Highlighted objects mark their pixels, so their outline draws only around them; the
        // others leave the stencil alone (and keep the fast depth path).
        if (d.outline) glEnable(GL_STENCIL_TEST);
        else glDisable(GL_STENCIL_TEST);
        // Must come before the model uniforms, because it decides which program currentMesh is.
        SetMaterial(*d.material);
        currentMesh->Set("uModel", d.model);
        // The inverse transpose keeps normals at right angles to a surface under uneven scaling: a
        // scale of (2,1,1) halves the normal's x instead of doubling it. The shader normalises the
        // result.
        currentMesh->Set("uNormalMatrix", glm::transpose(glm::inverse(d.model)));
        glBindVertexArray(d.mesh->vao);
        glDrawElements(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.meshDraws;
    };
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (auto& d : opaque) drawItem(d);
    // The sky after the opaque meshes: only the pixels they left open are shaded.
    glDisable(GL_STENCIL_TEST);
    DrawSky(viewProj, eye);
    // DrawSky bound its own program, so the next SetMaterial has to bind a variant again.
    currentMesh = nullptr;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // See-through items are still hidden by nearer opaque ones, but write no depth, so they cannot
    // cut each other out.
    glDepthMask(GL_FALSE);
    for (auto& d : seeThrough) drawItem(d);

    // Outlines: each highlighted mesh once more, pushed out, where no highlighted pixel is; seen
    // through walls, so a hint finds its object.
    glEnable(GL_STENCIL_TEST);
    // Passes only where no mark of 1 was left. Nothing is written in this pass, so overlapping
    // outlines are all judged by the same marks.
    glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    outlineProgram.Use();
    for (const auto* list : {&opaque, &seeThrough})
        for (auto& d : *list) {
            if (!d.outline) continue;
            // A width of 0 skips the push in the shader; the upper limit keeps hulls from straying
            // far from their mesh.
            outlineProgram.Set("uOutlinePixels", std::clamp(d.outline->outlineWidth, 0.0f, 10.0f));
            outlineProgram.Set("uFlatColor", d.outline->outlineColor);
            outlineProgram.Set("uModel", d.model);
            outlineProgram.Set("uNormalMatrix", glm::transpose(glm::inverse(d.model)));
            glBindVertexArray(d.mesh->vao);
            glDrawElements(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
            ++stats.outlineDraws;
        }
    currentMesh = nullptr;
    // DrawLines sets neither depth test nor depth writes itself and relies on both being on here;
    // its lines then hide particles behind them.
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
}

// Turns each line into a ribbon that faces the eye. All ribbons share one buffer and are drawn as
// separate strips, so no triangle joins two lines and each can have its own tint.
void SceneRenderer::DrawLines(const glm::mat4& viewProj, const glm::vec3& eye) {
    std::vector<float> data;
    std::vector<std::pair<GLint, GLsizei>> strips;
    std::vector<glm::vec4> tints;
    for (LineRenderer* line : Runtime::Current().FindObjectsOfType<LineRenderer>()) {
        // At least two points are needed for a direction; it also makes pts.front() below valid.
        if (!line->IsEnabled() || line->IsDestroyPending() || line->PositionCount() < 2) continue;
        std::vector<glm::vec3> pts = line->positions;
        if (!line->useWorldSpace)
            for (auto& p : pts) p = line->GetTransform().TransformPoint(p);
        if (line->loop) pts.push_back(pts.front());
        // Counted in vertices, not floats: 70 floats already stored means this strip starts at
        // vertex 10.
        GLint first = static_cast<GLint>(data.size() / 7);
        size_t n = pts.size();
        for (size_t i = 0; i < n; ++i) {
            // Inner points take the direction between their two neighbours, which smooths the
            // bends; the clamped indices make the end points use their single segment.
            glm::vec3 tangent = pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0];
            // At right angles to both the line and the view. It vanishes when the line points at
            // the eye or when points coincide, and the fixed up vector then avoids normalising
            // zero.
            glm::vec3 side = glm::cross(tangent, eye - pts[i]);
            side = glm::length(side) > 1e-6f ? glm::normalize(side) : glm::vec3(0, 1, 0);
            // Goes by index, not by length: five points get 0, 0.25, 0.5, 0.75 and 1 however far
            // apart they are.
            float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
            float half = line->WidthAt(t) * 0.5f;
            glm::vec4 c = line->ColorAt(t);
            // Two vertices per point, one on each side, in the zigzag order of a triangle strip;
            // hence n * 2 below.
            for (float s : {-1.0f, 1.0f}) {
                glm::vec3 p = pts[i] + side * half * s;
                data.insert(data.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a});
            }
        }
        strips.push_back({first, static_cast<GLsizei>(n * 2)});
        auto mat = line->SharedMaterial();
        tints.push_back(mat ? mat->color : glm::vec4(1));
    }
    if (strips.empty()) return;
    lineProgram.Use();
    lineProgram.Set("uViewProj", viewProj);
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (size_t i = 0; i < strips.size(); ++i) {
        lineProgram.Set("uTint", tints[i]);
        glDrawArrays(GL_TRIANGLE_STRIP, strips[i].first, strips[i].second);
        ++stats.lineDraws;
    }
    glDisable(GL_BLEND);
}

// Gathers the particles of every enabled system into one buffer and draws them with a single
// instanced call, unsorted and in one shared colour.
void SceneRenderer::DrawParticles(const glm::mat4& viewProj, const Camera& camera) {
    std::vector<float> data;
    for (ParticleSystem* ps : Runtime::Current().FindObjectsOfType<ParticleSystem>()) {
        if (!ps->IsEnabled() || ps->IsDestroyPending()) continue;
        for (const Particle& p : ps->Particles()) {
            // 1 at birth, falling to 0; a start lifetime of zero or less counts as full life and
            // avoids the division.
            float life = p.startLifetime > 0 ? p.remainingLifetime / p.startLifetime : 1.0f;
            data.insert(data.end(), {p.position.x, p.position.y, p.position.z, p.startSize, life});
        }
    }
    if (data.empty()) return;
    GLsizei count = static_cast<GLsizei>(data.size() / 5);
    stats.particles = count;
    particleProgram.Use();
    particleProgram.Set("uViewProj", viewProj);
    const Transform& t = camera.GetTransform();
    // The camera's own axes span each quad, so it always faces the view.
    particleProgram.Set("uRight", t.Right());
    particleProgram.Set("uUp", t.Up());
    particleProgram.Set("uColor", lighting.water);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Without this the nearly clear rim of one particle would hide others drawn later behind it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
    ++stats.particleDraws;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace engine
