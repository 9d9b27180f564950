// Writes a binary glTF (GLB) assembly of PARTS parts for the viewer benchmark (bench/viewer.sh): a
// box a part, each with its own mesh (its own vertices, normals and indices), node (name "part N",
// extras Addr N + 1) and place on a square grid, in one of ten materials.
//   usage: gen_glb PARTS OUT.glb
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Copies the bytes as they lie in memory, so the file takes the host's byte order. GLB is
// little-endian, which makes this right only on a little-endian machine.
void Put(std::string& out, const void* data, size_t size) { out.append(static_cast<const char*>(data), size); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen_glb PARTS OUT.glb\n");
    return 1;
  }
  // Text that is not a number gives 0 from atoi and is raised to 1, so there is at least one part.
  const int parts = std::max(1, std::atoi(argv[1]));
  // Rounded up so that the grid holds every part: 10 parts give 4 columns, and part 9 stands at x
  // 1, z 2.
  const int columns = static_cast<int>(std::ceil(std::sqrt(parts)));
  // One box: 24 corners (four a face, for flat normals), 36 indices.
  std::vector<float> positions, normals;
  std::vector<uint16_t> indices;
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      const int base = static_cast<int>(positions.size() / 3);
      for (int corner = 0; corner < 4; ++corner) {
        float p[3];
        // Corners 0 to 3 go round the face in order: (-,-), (+,-), (+,+), (-,+).
        const float u = (corner == 1 || corner == 2) ? 0.4f : -0.4f, v = corner >= 2 ? 0.4f : -0.4f;
        p[axis] = 0.4f * sign;
        // Swapping u and v on the negative side reverses the winding, so the triangles of both
        // sides face outwards, as their normals do.
        p[(axis + 1) % 3] = sign > 0 ? u : v;
        p[(axis + 2) % 3] = sign > 0 ? v : u;
        for (int k = 0; k < 3; ++k) {
          positions.push_back(p[k]);
          normals.push_back(k == axis ? float(sign) : 0.0f);
        }
      }
      for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(base + i));
    }
  }
  const size_t positionBytes = positions.size() * 4, normalBytes = normals.size() * 4, indexBytes = indices.size() * 2;
  // A multiple of 4 keeps each part's floats aligned without padding: part 1 starts at 648 and its
  // indices at 1224.
  const size_t partBytes = positionBytes + normalBytes + indexBytes;  // 288 + 288 + 72: aligned to 4
  std::string bin;
  bin.reserve(partBytes * parts);
  std::string json = R"({"asset":{"version":"2.0","generator":"gen_glb"},"scene":0,"scenes":[{"nodes":[)";
  for (int i = 0; i < parts; ++i) {
    if (i) json += ",";
    json += std::to_string(i);
  }
  json += R"(]}],"materials":[)";
  for (int m = 0; m < 10; ++m) {
    char material[160];
    std::snprintf(
        material, sizeof material,
        R"(%s{"pbrMetallicRoughness":{"baseColorFactor":[%.2f,%.2f,%.2f,1],"metallicFactor":0.1,"roughnessFactor":0.6}})",
        m ? "," : "", 0.3 + 0.07 * m, 0.8 - 0.05 * m, 0.5 + 0.04 * (m % 3));
    json += material;
  }
  // One loop fills all four, because entries refer to each other by position: part i owns
  // accessors and buffer views 3i to 3i + 2.
  std::ostringstream nodes, meshes, views, accessors;
  nodes << R"(],"nodes":[)";
  meshes << R"(],"meshes":[)";
  views << R"(],"bufferViews":[)";
  accessors << R"(],"accessors":[)";
  for (int i = 0; i < parts; ++i) {
    // Taken before the appends below, as the views need the offset where this part begins.
    const size_t at = bin.size();
    Put(bin, positions.data(), positionBytes);
    Put(bin, normals.data(), normalBytes);
    Put(bin, indices.data(), indexBytes);
    const char* comma = i ? "," : "";
    nodes << comma << R"({"name":"part )" << i << R"(","mesh":)" << i << R"(,"translation":[)" << i % columns << ",0,"
          << i / columns << R"(],"extras":{"Addr":)" << i + 1 << "}}";
    meshes << comma << R"({"primitives":[{"attributes":{"POSITION":)" << 3 * i << R"(,"NORMAL":)" << 3 * i + 1
           << R"(},"indices":)" << 3 * i + 2 << R"(,"material":)" << i % 10 << "}]}";
    views << comma << R"({"buffer":0,"byteOffset":)" << at << R"(,"byteLength":)" << positionBytes
          << R"(},{"buffer":0,"byteOffset":)" << at + positionBytes << R"(,"byteLength":)" << normalBytes
          << R"(},{"buffer":0,"byteOffset":)" << at + positionBytes + normalBytes << R"(,"byteLength":)" << indexBytes
          << "}";
    // The bounds repeat the box's half size of 0.4, and the counts its 24 corners and 36 indices;
    // change them together.
    accessors << comma << R"({"bufferView":)" << 3 * i
              << R"(,"componentType":5126,"count":24,"type":"VEC3","min":[-0.4,-0.4,-0.4],"max":[0.4,0.4,0.4]},)"
              << R"({"bufferView":)" << 3 * i + 1 << R"(,"componentType":5126,"count":24,"type":"VEC3"},)"
              << R"({"bufferView":)" << 3 * i + 2 << R"(,"componentType":5123,"count":36,"type":"SCALAR"})";
  }
  // Each stream starts by closing the array before it, so this order must match those openings.
  json += nodes.str() + meshes.str() + views.str() + accessors.str();
  json += R"(],"buffers":[{"byteLength":)" + std::to_string(bin.size()) + "}]}";
  while (json.size() % 4) json += ' ';
  // 12 bytes of file header and 8 for each chunk's header. The JSON must have its padding by now,
  // since its length is recorded here and in its chunk.
  const uint32_t total = 12 + 8 + static_cast<uint32_t>(json.size()) + 8 + static_cast<uint32_t>(bin.size());
  std::string glb = "glTF";
  const uint32_t header[2] = {2, total}, jsonChunk[2] = {static_cast<uint32_t>(json.size()), 0x4E4F534A},
                 binChunk[2] = {static_cast<uint32_t>(bin.size()), 0x004E4942};
  Put(glb, header, sizeof header);
  Put(glb, jsonChunk, sizeof jsonChunk);
  glb += json;
  Put(glb, binChunk, sizeof binChunk);
  glb += bin;
  FILE* out = std::fopen(argv[2], "wb");
  // Closing is part of the check because buffered bytes may fail to reach the disk only then.
  if (!out || std::fwrite(glb.data(), 1, glb.size(), out) != glb.size() || std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  std::printf("%d\n", parts);
  return 0;
}
