/*
 * Reads OBJ text line by line into a mesh of separate triangles. Lines tagged v add a position and
 * a colour; lines tagged f copy these out for each corner, so no vertex is shared and the computed
 * normals are flat. Other tags, such as the file's own normals, are skipped. Bad data throws, so a
 * half-read mesh is not returned.
 */
#include "engine/render/obj_loader.h"

#include <sstream>
#include <stdexcept>
#include <vector>

namespace kv {

std::shared_ptr<Mesh> ObjLoader::Parse(std::string_view text, const std::string& source) {
    std::vector<Vec3> positions;
    std::vector<Rgba> positionColors;
    bool anyColor = false;
    std::vector<Vec3> vertices;
    std::vector<Rgba> colors;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        throw std::runtime_error(source + ":" + std::to_string(lineNo) + ": " + why);
    };
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream ls(line);
        std::string tag;
        ls >> tag;
        if (tag == "v") {
            float x, y, z;
            if (!(ls >> x >> y >> z)) fail("a vertex needs three numbers");
            float r = 1, g = 1, b = 1;
            // A vertex without a colour keeps white, so both lists stay the same length. The
            // colours reach the mesh if at least one vertex had its own.
            if (ls >> r >> g >> b) anyColor = true;
            positions.push_back({-x, y, z});
            positionColors.push_back({r, g, b, 1});
        } else if (tag == "f") {
            std::vector<int> face;
            std::string corner;
            while (ls >> corner) {
                int index = 0;
                try {
                    // Keeps what stands before the first slash: "7/2/3" gives 7.
                    index = std::stoi(corner.substr(0, corner.find('/')));
                } catch (const std::exception&) {
                    fail("bad face corner '" + corner + "'");
                }
                // A negative index counts back from the latest vertex: with 8 read so far, -1
                // becomes 8, and -9 becomes 0, which the next check refuses.
                if (index < 0) index = static_cast<int>(positions.size()) + index + 1;
                if (index < 1 || index > static_cast<int>(positions.size())) fail("face refers to a missing vertex");
                face.push_back(index - 1);
            }
            if (face.size() < 3) fail("a face needs three corners");
            // Fans out from the first corner: a face 0 1 2 3 gives 0 2 1 and 0 3 2, which suits
            // convex faces.
            for (size_t i = 1; i + 1 < face.size(); ++i) {
                // The mirror turns the file's outward normals inward; reversing the corners turns them back.
                for (int k : {face[0], face[i + 1], face[i]}) {
                    vertices.push_back(positions[k]);
                    colors.push_back(positionColors[k]);
                }
            }
        }
    }
    if (vertices.empty()) fail("no faces");
    auto mesh = std::make_shared<Mesh>(source);
    std::vector<int> tris(vertices.size());
    for (size_t i = 0; i < tris.size(); ++i) tris[i] = static_cast<int>(i);
    mesh->SetVertices(std::move(vertices));
    mesh->SetTriangles(std::move(tris));
    if (anyColor) mesh->SetColors(std::move(colors));
    mesh->RecalculateNormals();
    return mesh;
}

}  // namespace kv
