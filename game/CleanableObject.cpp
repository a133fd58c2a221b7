/*
 * Keeps a grey level per vertex, brightens the vertices around each hit and reports the object to
 * the task system once its mean dirt is low enough. Start takes the mesh and fills the colours at
 * random; after that UpdateVertexColors handles each hit, finds near vertices through a cached
 * world-space grid and calls Clean at the threshold. The colour vector, the mesh's colours and the
 * integer dirt total describe the same state, so a change to one has to reach the other two.
 */
#include "game/CleanableObject.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/TaskSystemHandler.h"

namespace game {

namespace {

constexpr double DirtUnit = 16777216.0;  // 2^24

// (1 - red) in whole units of 2^-24. For red in [0, 1] the float difference is always such a
// multiple, so the conversion is exact.
std::int64_t DirtUnitsOf(const glm::vec4& color) {
    // Red 0.25 gives 0.75 * 16777216 = 12582912 units; black gives 16777216 and white 0.
    return static_cast<std::int64_t>(std::llround(static_cast<double>(1.0f - color.r) * DirtUnit));
}

// Uniform over [0, max], both ends included.
float RandomUpTo(float max) {
    static thread_local std::mt19937 rng{std::random_device{}()};
    // Whole steps up to and including 2^24 are exact in float, so the quotient can be exactly 0 or
    // exactly 1.
    std::uniform_int_distribution<std::uint32_t> steps(0, 1u << 24);
    return max * (static_cast<float>(steps(rng)) / static_cast<float>(1u << 24));
}

// Clamping puts a coordinate past either end into the edge cell: with origin 0, size 0.5 and 4
// cells, 1.3 falls in cell 2 and 9.0 in cell 3.
int CellOf(float coordinate, float origin, float size, int dim) {
    int c = static_cast<int>(std::floor((coordinate - origin) / size));
    return std::clamp(c, 0, dim - 1);
}

}  // namespace

void CleanableObject::OnValidate() {
    if (!meshFilter)
        if (auto* own = GetGameObject().GetComponent<engine::MeshFilter>()) meshFilter = own;
}

// Scene files are this engine's editor output, so the editor's validation is applied on load.
void CleanableObject::Awake() { OnValidate(); }

void CleanableObject::Start() {
    if (!meshFilter) {
        engine::Log::Error("CleanableObject '" + GetGameObject().Name() + "': no mesh filter; the object stays as it is");
        return;
    }
    mesh = meshFilter->GetMesh();
    vertexLength = mesh->VertexCount();
    vertexColors.assign(static_cast<size_t>(vertexLength), glm::vec4(0.0f));
    RandomDirty();
}

void CleanableObject::RandomDirty() {
    for (auto& c : vertexColors) {
        // The clamp matters when maximumRange lies outside 0..1: at 2.0 about half the vertices
        // start white.
        float r = std::clamp(RandomUpTo(maximumRange), 0.0f, 1.0f);
        c = {r, r, r, 1.0f};
    }
    AssignColors();
    remainingDirt = CalculateRemainingDirt();
}

float CleanableObject::CalculateRemainingDirt() const {
    float sum = 0.0f;
    for (std::int32_t i = 0; i < vertexLength && static_cast<size_t>(i) < vertexColors.size(); ++i)
        sum += 1.0f - vertexColors[static_cast<size_t>(i)].r;
    return sum / static_cast<float>(vertexLength);
}

float CleanableObject::MeanDirt() const {
    // With 4 vertices, one black and the others white, this is 16777216 / 2^24 / 4 = 0.25.
    // UpdateVertexColors rules out a zero vertexLength before it calls this.
    return static_cast<float>(static_cast<double>(dirtUnits) / DirtUnit / static_cast<double>(vertexLength));
}

void CleanableObject::AssignColors() {
    // Counted afresh, not adjusted, because the callers have just replaced the colours wholesale.
    dirtUnits = 0;
    for (std::int32_t i = 0; i < vertexLength && static_cast<size_t>(i) < vertexColors.size(); ++i)
        dirtUnits += DirtUnitsOf(vertexColors[static_cast<size_t>(i)]);
    if (mesh) mesh->SetColors(vertexColors);
}

void CleanableObject::Clean() {
    // Cleaning without a task system to count it would lose the count; the next hit tries again.
    // Hits come many to a frame, so the refusal is logged once until it is counted.
    const std::string who = "CleanableObject '" + GetGameObject().Name() + "'";
    TaskSystemHandler* tasks = refusalLogged ? TaskSystemHandler::CountingSystem(TaskType::Cleaning)
                                             : TaskSystemHandler::ReadyToCount(TaskType::Cleaning, who, "cleaned");
    refusalLogged = !tasks;
    if (!tasks) return;
    std::fill(vertexColors.begin(), vertexColors.end(), glm::vec4(1.0f));
    AssignColors();
    remainingDirt = CalculateRemainingDirt();
    // Marked before the refresh, so that the new hints leave it out.
    isCleaned = true;
    // Raised before the two calls below, so that both run with this object already counted.
    tasks->cleaningTaskHandler->doneCount++;
    tasks->SetUIShit();
    tasks->CheckIfAllTasksAreDone();
}

void CleanableObject::RefreshWorldCache() {
    const engine::Transform& t = GetTransform();
    const auto& vertices = mesh->Vertices();
    std::int32_t count = std::min<std::int32_t>(vertexLength, static_cast<std::int32_t>(vertices.size()));
    // All of these must match: a moved object, another mesh, edited geometry or a different count
    // makes the stored positions stale.
    if (cachedMesh == mesh.get() && cachedMeshVersion == mesh->Version() && cachedTransformVersion == t.Version() &&
        cachedCount == count)
        return;
    cachedMesh = mesh.get();
    cachedMeshVersion = mesh->Version();
    cachedTransformVersion = t.Version();
    cachedCount = count;

    worldPositions.resize(static_cast<size_t>(count));
    glm::vec3 lo(0.0f), hi(0.0f);
    for (std::int32_t i = 0; i < count; ++i) {
        glm::vec3 w = t.TransformPoint(vertices[static_cast<size_t>(i)]);
        worldPositions[static_cast<size_t>(i)] = w;
        lo = i == 0 ? w : glm::min(lo, w);
        hi = i == 0 ? w : glm::max(hi, w);
    }

    // Cells at least as wide as the hit radius, grown until there are not many more cells than
    // vertices (a large sparse mesh would otherwise get a huge empty grid).
    gridOrigin = lo;
    cellSize = HitRadius;
    glm::vec3 extent = hi - lo;
    const double maxCells = 2.0 * count + 64.0;
    // For 100 vertices in a 10 x 10 x 10 box the limit is 264 cells: size 0.5 gives 9261, 0.75
    // gives 2744, 1.125 gives 729, and 1.6875 gives 216, which ends the loop.
    for (;;) {
        gridDims = glm::ivec3(glm::floor(extent / cellSize)) + 1;
        double cells = double(gridDims.x) * double(gridDims.y) * double(gridDims.z);
        if (cells <= maxCells || !std::isfinite(cells)) break;
        cellSize *= 1.5f;
    }
    if (!std::isfinite(extent.x + extent.y + extent.z)) gridDims = {1, 1, 1};

    size_t cellCount = static_cast<size_t>(gridDims.x) * static_cast<size_t>(gridDims.y) * static_cast<size_t>(gridDims.z);
    std::vector<std::int32_t> cellOf(static_cast<size_t>(count));
    cellStart.assign(cellCount + 1, 0);
    for (std::int32_t i = 0; i < count; ++i) {
        const glm::vec3& w = worldPositions[static_cast<size_t>(i)];
        int cx = CellOf(w.x, gridOrigin.x, cellSize, gridDims.x);
        int cy = CellOf(w.y, gridOrigin.y, cellSize, gridDims.y);
        int cz = CellOf(w.z, gridOrigin.z, cellSize, gridDims.z);
        // x varies fastest, so cells next to each other along x are also neighbours in cellStart;
        // UpdateVertexColors relies on this to read a row as one range.
        std::int32_t cell = (cz * gridDims.y + cy) * gridDims.x + cx;
        cellOf[static_cast<size_t>(i)] = cell;
        cellStart[static_cast<size_t>(cell) + 1]++;
    }
    // The counts were stored one slot late, so a running sum turns them into start offsets: cells
    // with 2, 0 and 3 vertices give 0, 2, 2, 5.
    for (size_t c = 0; c < cellCount; ++c) cellStart[c + 1] += cellStart[c];
    cellVertices.resize(static_cast<size_t>(count));
    // A separate copy serves as the moving write positions, so cellStart keeps the offsets that
    // lookups need.
    std::vector<std::int32_t> fill(cellStart.begin(), cellStart.end() - 1);
    for (std::int32_t i = 0; i < count; ++i)
        cellVertices[static_cast<size_t>(fill[static_cast<size_t>(cellOf[static_cast<size_t>(i)])]++)] = i;
}

void CleanableObject::UpdateVertexColors(const glm::vec3& particlePosition) {
    if (isCleaned) return;
    if (!mesh || vertexLength <= 0 || vertexColors.size() < static_cast<size_t>(vertexLength)) return;
    RefreshWorldCache();

    auto& meshColors = mesh->MutableColors();
    // Single colours can be written in place only if the mesh holds one for each of ours;
    // otherwise the whole vector is handed over below.
    const bool meshInStep = meshColors.size() == vertexColors.size();
    bool changed = false;

    // Cells that can hold a vertex nearer than the radius; the margin covers rounding at the
    // edges, which grows with the size of the coordinates.
    const glm::vec3 magnitude = glm::max(glm::abs(particlePosition), glm::abs(gridOrigin));
    const float span = cellSize * float(gridDims.x + gridDims.y + gridDims.z);
    // Near coordinate 1000 this is 0.5005 + 0.0001 + 0.001 = 0.5016. It only widens the search;
    // the exact distance test below still decides.
    const float reach = HitRadius * 1.001f + 1e-4f + 1e-6f * std::max({magnitude.x, magnitude.y, magnitude.z, span});
    int x0 = CellOf(particlePosition.x - reach, gridOrigin.x, cellSize, gridDims.x);
    int x1 = CellOf(particlePosition.x + reach, gridOrigin.x, cellSize, gridDims.x);
    int y0 = CellOf(particlePosition.y - reach, gridOrigin.y, cellSize, gridDims.y);
    int y1 = CellOf(particlePosition.y + reach, gridOrigin.y, cellSize, gridDims.y);
    int z0 = CellOf(particlePosition.z - reach, gridOrigin.z, cellSize, gridDims.z);
    int z1 = CellOf(particlePosition.z + reach, gridOrigin.z, cellSize, gridDims.z);
    // CellOf clamps, so a far hit would otherwise search the edge cells for nothing.
    const bool outside = !(particlePosition.x + reach >= gridOrigin.x && particlePosition.y + reach >= gridOrigin.y &&
                           particlePosition.z + reach >= gridOrigin.z &&
                           particlePosition.x - reach <= gridOrigin.x + cellSize * float(gridDims.x) &&
                           particlePosition.y - reach <= gridOrigin.y + cellSize * float(gridDims.y) &&
                           particlePosition.z - reach <= gridOrigin.z + cellSize * float(gridDims.z));

    if (!outside)
        for (int z = z0; z <= z1; ++z)
            for (int y = y0; y <= y1; ++y) {
                std::int32_t rowBase = (z * gridDims.y + y) * gridDims.x;
                std::int32_t begin = cellStart[static_cast<size_t>(rowBase + x0)];
                // The start of the cell after x1 ends the range; the extra last entry of cellStart
                // makes this valid for the final cell too.
                std::int32_t end = cellStart[static_cast<size_t>(rowBase + x1) + 1];
                for (std::int32_t k = begin; k < end; ++k) {
                    std::int32_t i = cellVertices[static_cast<size_t>(k)];
                    float d = glm::distance(worldPositions[static_cast<size_t>(i)], particlePosition);
                    if (!(d < HitRadius)) continue;
                    // At distance 0.4 this is 0.5, at 0.2 it is 1; nearer hits give more, up to
                    // infinity at 0, and are capped at 1 below.
                    float c = WhiteRadius / d;
                    glm::vec4& color = vertexColors[static_cast<size_t>(i)];
                    // A hit never darkens: a vertex already at 0.8 keeps its grey when the hit
                    // offers 0.5.
                    if (!(color.r < c)) continue;
                    float v = std::min(c, 1.0f);
                    // The old share leaves the total before the colour is overwritten, and the new
                    // share joins it after.
                    dirtUnits -= DirtUnitsOf(color);
                    color = {v, v, v, 1.0f};
                    dirtUnits += DirtUnitsOf(color);
                    if (meshInStep) meshColors[static_cast<size_t>(i)] = color;
                    changed = true;
                }
            }

    if (!meshInStep) mesh->SetColors(vertexColors);
    else if (changed) mesh->MarkColorsChanged();
    remainingDirt = MeanDirt();
    // With minimumDirt 0 the mean must reach exactly 0, which the integer total does once every
    // vertex is white.
    if (remainingDirt <= minimumDirt) Clean();
}

}  // namespace game
