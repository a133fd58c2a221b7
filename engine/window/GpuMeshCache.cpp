/*
 * Keeps one set of GPU buffers per mesh, keyed by the mesh's address and tied to its life through
 * a weak pointer. Prepare finds or makes the entry, then compares version numbers to choose
 * between sending everything, sending changed colours or sending nothing. UploadGeometry allocates
 * the colour buffer without contents, so a whole UploadColors has to follow it. BeginFrame belongs
 * before a frame's Prepare calls: it drops dead entries and zeroes the counts those calls add to.
 */
#include "engine/window/GpuMeshCache.h"

#include <cmath>
#include <map>
#include <tuple>

namespace engine {
namespace {
struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

// Returns exactly one normal per vertex, which lets UploadGeometry index the result by vertex
// number without a bounds check.
std::vector<glm::vec3> NormalsOf(const Mesh& mesh) {
    if (mesh.Normals().size() == mesh.Vertices().size()) return mesh.Normals();
    // No usable normals: face normals summed at each vertex.
    std::vector<glm::vec3> n(mesh.Vertices().size(), glm::vec3(0));
    const auto& v = mesh.Vertices();
    const auto& t = mesh.Triangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        auto a = static_cast<size_t>(t[i]), b = static_cast<size_t>(t[i + 1]), c = static_cast<size_t>(t[i + 2]);
        // A negative index becomes a huge size_t in the casts above, so this one comparison
        // rejects it along with indices past the end.
        if (a >= v.size() || b >= v.size() || c >= v.size()) continue;
        // The cross product keeps its full length, twice the triangle's area, so larger faces
        // weigh more: right-angled legs of 1 add a vector of length 1, legs of 2 one of length 4.
        glm::vec3 f = glm::cross(v[b] - v[a], v[c] - v[a]);
        n[a] += f;
        n[b] += f;
        n[c] += f;
    }
    // A vertex that no valid triangle uses, or whose faces cancel out, has a sum near zero that
    // cannot be normalized; it gets an upward normal instead.
    for (auto& x : n) x = glm::length(x) > 1e-12f ? glm::normalize(x) : glm::vec3(0, 1, 0);
    return n;
}
}  // namespace

GpuMeshCache::~GpuMeshCache() {
    for (auto& [key, e] : entries) Free(e.gpu);
}

// GL ignores the name 0 when deleting, so an entry that never got its buffers can pass through
// here. The reset leaves no deleted names behind in the struct.
void GpuMeshCache::Free(GpuMesh& gpu) {
    if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
    GLuint buffers[3] = {gpu.vertexBuffer, gpu.colorBuffer, gpu.indexBuffer};
    glDeleteBuffers(3, buffers);
    gpu = GpuMesh{};
}

void GpuMeshCache::BeginFrame() {
    frame = UploadStats{};
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.mesh.expired()) {
            Free(it->second.gpu);
            // erase returns the next valid iterator, which is why the loop header does not
            // advance.
            it = entries.erase(it);
        } else {
            it->second.gpu.lastFrame = UploadStats{};
            ++it;
        }
    }
}

const GpuMesh* GpuMeshCache::Find(const Mesh* mesh) const {
    auto it = entries.find(mesh);
    return it == entries.end() ? nullptr : &it->second.gpu;
}

// Returns null when there is nothing to draw. Otherwise the pointer refers into the map, which
// still owns the struct; it stays valid until that entry is erased, here or in BeginFrame.
GpuMesh* GpuMeshCache::Prepare(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->VertexCount() == 0 || mesh->Triangles().empty()) return nullptr;
    auto it = entries.find(mesh.get());
    // A dead mesh locks to null, which also differs from the argument, so a stale entry is caught
    // even if BeginFrame has not run since the mesh died.
    if (it != entries.end() && it->second.mesh.lock() != mesh) {
        // Another mesh now lives at the old one's address.
        Free(it->second.gpu);
        entries.erase(it);
        it = entries.end();
    }
    if (it == entries.end()) it = entries.emplace(mesh.get(), Entry{mesh, {}}).first;
    GpuMesh& gpu = it->second.gpu;
    // New geometry replaces the colour buffer's storage, so all colours are sent again even if the
    // colour version stayed the same.
    if (gpu.version != mesh->Version()) {
        UploadGeometry(*mesh, gpu);
        UploadColors(*mesh, gpu, true);
    } else if (gpu.colorVersion != mesh->ColorVersion()) {
        UploadColors(*mesh, gpu, false);
    }
    // The count is 0 when every triangle had an index out of range.
    return gpu.indexCount > 0 ? &gpu : nullptr;
}

void GpuMeshCache::UploadGeometry(const Mesh& mesh, GpuMesh& gpu) {
    // The GL names are made once per entry; later versions of the mesh refill the same buffers.
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        GLuint b[3];
        glGenBuffers(3, b);
        gpu.vertexBuffer = b[0];
        gpu.colorBuffer = b[1];
        gpu.indexBuffer = b[2];
    }
    const auto& v = mesh.Vertices();
    std::vector<glm::vec3> normals = NormalsOf(mesh);
    const auto& uv = mesh.UV();
    std::vector<Vertex> data(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        data[i] = {v[i], normals[i], i < uv.size() ? uv[i] : glm::vec2(0)};
    // Indices outside the vertex list would read past the buffers: such triangles are left out.
    std::vector<GLuint> indices;
    indices.reserve(mesh.Triangles().size());
    const auto& t = mesh.Triangles();
    // The bound i + 2 skips one or two leftover indices at the end: 7 indices give two triangles.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        bool ok = true;
        for (int k = 0; k < 3; ++k) ok = ok && t[i + k] >= 0 && static_cast<size_t>(t[i + k]) < v.size();
        if (!ok) continue;
        for (int k = 0; k < 3; ++k) indices.push_back(static_cast<GLuint>(t[i + k]));
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(Vertex)), data.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glBindBuffer(GL_ARRAY_BUFFER, gpu.colorBuffer);
    // Null data reserves room for one vec4 per vertex; UploadColors then writes into it with
    // glBufferSubData, which cannot grow a buffer.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(glm::vec4)), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(glm::vec4), nullptr);
    // The index buffer binding is stored in the vertex array, so it must be made while that array
    // is bound and before it is unbound below.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(indices.size());
    gpu.closed = IsClosed(mesh);
    gpu.version = mesh.Version();
    // The record of sent colours no longer matches the freshly allocated buffer.
    gpu.uploadedColors.clear();
    std::size_t bytes = data.size() * sizeof(Vertex) + indices.size() * sizeof(GLuint);
    ++gpu.lastFrame.geometryUploads;
    gpu.lastFrame.geometryBytes += bytes;
    ++frame.geometryUploads;
    frame.geometryBytes += bytes;
}

// Builds a full list of n colours, so 4 vertices with 2 colours send two white entries. With whole
// false, only the span that differs from the last sent list goes out.
void GpuMeshCache::UploadColors(const Mesh& mesh, GpuMesh& gpu, bool whole) {
    size_t n = mesh.Vertices().size();
    // Missing or short colour lists draw white where they have nothing.
    std::vector<glm::vec4> colors(n, glm::vec4(1));
    const auto& c = mesh.Colors();
    for (size_t i = 0; i < n && i < c.size(); ++i) colors[i] = c[i];
    auto [first, last] = whole ? std::pair<size_t, size_t>{0, n} : ChangedRange(gpu.uploadedColors, colors);
    // Recorded even if no colour differs, so an unchanged list is not compared again on the next
    // Prepare.
    gpu.colorVersion = mesh.ColorVersion();
    if (first < last) {
        glBindBuffer(GL_ARRAY_BUFFER, gpu.colorBuffer);
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * sizeof(glm::vec4)),
                        static_cast<GLsizeiptr>((last - first) * sizeof(glm::vec4)), colors.data() + first);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        std::size_t bytes = (last - first) * sizeof(glm::vec4);
        ++gpu.lastFrame.colorUploads;
        gpu.lastFrame.colorBytes += bytes;
        ++frame.colorUploads;
        frame.colorBytes += bytes;
    }
    // Moved only after the upload has read from it; it is the baseline for the next comparison.
    gpu.uploadedColors = std::move(colors);
}

// Trims equal entries from both ends and keeps one span: A B C D against A X C Y gives {1, 4},
// with the unchanged C inside it.
std::pair<std::size_t, std::size_t> GpuMeshCache::ChangedRange(const std::vector<glm::vec4>& before,
                                                               const std::vector<glm::vec4>& after) {
    if (before.size() != after.size()) return {0, after.size()};
    size_t first = 0, last = after.size();
    while (first < last && before[first] == after[first]) ++first;
    if (first == last) return {0, 0};
    while (last > first && before[last - 1] == after[last - 1]) --last;
    return {first, last};
}

bool GpuMeshCache::IsClosed(const Mesh& mesh) {
    const auto& v = mesh.Vertices();
    const auto& t = mesh.Triangles();
    // The smallest closed solid, a tetrahedron, has 4 triangles and so 12 indices.
    if (t.size() < 12) return false;
    // Positions are matched on a fine grid, so the split vertices of a box's faces meet.
    auto key = [&](int i) {
        // Grid steps are 0.0001 units: x values 0.5 and 0.50001 both round to 5000 and count as
        // one position.
        glm::vec3 p = v[static_cast<size_t>(i)] * 1.0e4f;
        return std::make_tuple(std::lround(p.x), std::lround(p.y), std::lround(p.z));
    };
    using Key = std::tuple<long, long, long>;
    std::map<std::pair<Key, Key>, int> edges;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            int a = t[i + static_cast<size_t>(k)], b = t[i + static_cast<size_t>((k + 1) % 3)];
            if (a < 0 || b < 0 || static_cast<size_t>(a) >= v.size() || static_cast<size_t>(b) >= v.size()) return false;
            Key ka = key(a), kb = key(b);
            if (ka == kb) continue;  // a degenerate edge
            // The smaller key goes first, so an edge walked in opposite directions by its two
            // triangles lands in one entry.
            edges[ka < kb ? std::make_pair(ka, kb) : std::make_pair(kb, ka)]++;
        }
    }
    // A count of 1 is an open border and 3 or more a junction of several sheets. A box of 12
    // triangles has 18 edges, diagonals included, each counted twice.
    for (auto& [e, count] : edges)
        if (count != 2) return false;
    return true;
}

}  // namespace engine
