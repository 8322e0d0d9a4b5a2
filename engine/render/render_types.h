#pragma once
// Registers the rendering components by name for the data files: Camera, MeshRenderer, DynamicMesh,
// ParticleSystem, Light. Safe to call more than once.

namespace kv {
void RegisterRenderTypes();
}
