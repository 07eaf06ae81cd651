#pragma once

namespace engine {

// GLSL ES 1.00 sources of the built-in programs. Each is compiled behind the common prefix
// (precision header and built-in uniform declarations), so they declare only their own
// attributes, varyings and uniforms.
namespace shaders {

// Vertex stages.
extern const char* const kPositionTextureColorVert;       // MVP, colour and texture passed on
extern const char* const kPositionTextureColorNoMVPVert;  // projection only: world-space input
extern const char* const kPositionColorVert;
extern const char* const kPositionColorTexAsPointsizeVert;
extern const char* const kPositionTextureVert;
extern const char* const kPositionUColorVert;
extern const char* const kPositionLengthTextureColorVert;  // draw node
extern const char* const kPositionRadialVert;

// Fragment stages.
extern const char* const kColorFrag;
extern const char* const kTextureColorFrag;
extern const char* const kAlphaTestFrag;
extern const char* const kTextureFrag;
extern const char* const kTextureUColorFrag;
extern const char* const kA8Frag;
extern const char* const kLengthFrag;
extern const char* const kGrayFrag;
extern const char* const kLabelFrag;
extern const char* const kLabelOutlineFrag;
extern const char* const kLabelDistanceFieldFrag;
extern const char* const kLabelDistanceFieldGlowFrag;
extern const char* const kEtc1Frag;
extern const char* const kEtc1GrayFrag;
extern const char* const kRadialFrag;

// 3D, particle, skybox, terrain and camera-clear pairs.
extern const char* const k3DPositionVert;
extern const char* const k3DColorFrag;
extern const char* const k3DPositionTextureVert;  // skinned behind kSkinningPrefix
extern const char* const kSkinningPrefix;         // joint palette and skinning functions
extern const char* const k3DTextureFrag;
extern const char* const k3DPositionNormalVert;  // lit; normal mapping and skinning by prefix
extern const char* const k3DLitFrag;             // lit colour; lit texture with LIT_TEXTURE defined
extern const char* const k3DParticleVert;
extern const char* const k3DParticleTextureFrag;
extern const char* const k3DParticleColorFrag;
extern const char* const k3DSkyboxVert;
extern const char* const k3DSkyboxFrag;
extern const char* const k3DTerrainVert;
extern const char* const k3DTerrainFrag;
extern const char* const kCameraClearVert;
extern const char* const kCameraClearFrag;

}  // namespace shaders

}  // namespace engine
