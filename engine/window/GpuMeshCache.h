#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/window/GlApi.h"

namespace engine {

// What went to the GPU, for one mesh or for all of them.
struct UploadStats {
    int geometryUploads = 0;      // whole vertex and index buffers
    int colorUploads = 0;         // colour sub-range updates
    std::size_t colorBytes = 0;   // bytes sent by those updates
    std::size_t geometryBytes = 0;
};

// One mesh on the GPU: positions, normals and texture coordinates in one buffer uploaded with
// the geometry, vertex colours in their own buffer, updated by the changed range only.
struct GpuMesh {
    GLuint vao = 0, vertexBuffer = 0, colorBuffer = 0, indexBuffer = 0;
    GLsizei indexCount = 0;
    bool closed = false;  // every edge shared by two triangles: back faces never show
    std::uint64_t version = 0, colorVersion = 0;
    std::vector<glm::vec4> uploadedColors;  // what the colour buffer holds
    UploadStats lastFrame;                  // this mesh's uploads in the latest frame
};

// The GPU copies of the meshes drawn, made on first draw and kept while the mesh lives. Needs a
// current GL context for every call.
class GpuMeshCache {
public:
    ~GpuMeshCache();
    // The mesh ready to draw: geometry uploaded when it changed, colours by changed range.
    GpuMesh* Prepare(const std::shared_ptr<Mesh>& mesh);
    // Starts a frame: clears the per-frame counts and frees the copies of meshes that are gone.
    void BeginFrame();
    const UploadStats& FrameStats() const { return frame; }
    const GpuMesh* Find(const Mesh* mesh) const;
    std::size_t Size() const { return entries.size(); }

    // Whether the triangles close a volume (edges matched by position, so split vertices count).
    static bool IsClosed(const Mesh& mesh);
    // The first and one-past-last index where the two lists differ; {0, 0} when equal. Lists of
    // different sizes differ from the first index on.
    static std::pair<std::size_t, std::size_t> ChangedRange(const std::vector<glm::vec4>& before,
                                                            const std::vector<glm::vec4>& after);

private:
    struct Entry {
        std::weak_ptr<Mesh> mesh;
        GpuMesh gpu;
    };
    void UploadGeometry(const Mesh& mesh, GpuMesh& gpu);
    void UploadColors(const Mesh& mesh, GpuMesh& gpu, bool whole);
    static void Free(GpuMesh& gpu);
    std::unordered_map<const Mesh*, Entry> entries;
    UploadStats frame;
};

}  // namespace engine
