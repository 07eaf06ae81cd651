/*
 * Holds the GLSL ES source of the engine's shaders as named constant strings, each a vertex or
 * fragment stage. Vertex and fragment stages pair up by the varyings they share: v_fragmentColor
 * and v_texCoord for the 2D family, v_color and v_texcoord for the length pair, v_position for the
 * radial pair. Several texts have variants selected by preprocessor switches (USE_SKINNING,
 * USE_NORMAL_MAPPING, LIT_TEXTURE) and arrays sized by light-count macros, so they only compile
 * once those names are defined ahead of them. Because of this, the order in which the texts are
 * joined matters: kSkinningPrefix defines the functions the skinned variants call and must come
 * before them.
 */
#include "engine/renderer/Shaders.h"

namespace engine {
namespace shaders {

// Passes vertex color and texture coordinate through unchanged. Its outputs match what
// kTextureColorFrag, kAlphaTestFrag, kA8Frag, kGrayFrag, the label stages and the ETC1 stages
// read.
const char* const kPositionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = EN_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Has the same outputs as kPositionTextureColorVert but applies only EN_PMatrix, so its positions
// must already carry the model-view transform; applying the full MVP here would transform them
// twice.
const char* const kPositionTextureColorNoMVPVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = EN_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Sends only color, with no texture coordinate, so it pairs with kColorFrag.
const char* const kPositionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
void main()
{
    gl_Position = EN_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

// The texture coordinate slot carries the point size in x. The color is premultiplied by its own
// alpha times u_alpha: a_color (1, 0.5, 0, 0.5) with u_alpha 0.5 gives (0.25, 0.125, 0, 0.25).
const char* const kPositionColorTexAsPointsizeVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform float u_alpha;
varying lowp vec4 v_fragmentColor;
void main()
{
    gl_Position = EN_MVPMatrix * a_position;
    gl_PointSize = a_texCoord.x;
    v_fragmentColor = vec4(a_color.rgb * a_color.a * u_alpha, a_color.a * u_alpha);
}
)";

// Sends no color, so it pairs with kTextureFrag or kTextureUColorFrag.
const char* const kPositionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = EN_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// Every vertex takes the same uniform color and point size, so one draw has a single color.
const char* const kPositionUColorVert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;
varying lowp vec4 v_fragmentColor;
void main()
{
    gl_Position = EN_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// The attribute and varying are spelled a_texcoord and v_texcoord, lower-case c, unlike the other
// stages. It pairs only with kLengthFrag. The color is premultiplied the same way as in the
// point-size stage.
const char* const kPositionLengthTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;
uniform float u_alpha;
varying lowp vec4 v_color;
varying mediump vec2 v_texcoord;
void main()
{
    v_color = vec4(a_color.rgb * a_color.a * u_alpha, a_color.a * u_alpha);
    v_texcoord = a_texcoord;
    gl_Position = EN_MVPMatrix * a_position;
}
)";

// Hands the untransformed position to the fragment stage, so kRadialFrag measures distances in the
// vertices' own space. u_center and u_radius must be given in those units.
const char* const kPositionRadialVert = R"(
attribute vec4 a_position;
varying vec4 v_position;
void main()
{
    gl_Position = EN_MVPMatrix * a_position;
    v_position = a_position;
}
)";

// Passes the interpolated color through. It serves kPositionColorVert,
// kPositionColorTexAsPointsizeVert and kPositionUColorVert.
const char* const kColorFrag = R"(
varying lowp vec4 v_fragmentColor;
void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// Modulates the texel by the vertex color, channel by channel.
const char* const kTextureColorFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    gl_FragColor = v_fragmentColor * texture2D(EN_Texture0, v_texCoord);
}
)";

// A fragment is discarded when its texture alpha is at or below EN_alpha_value, tested before the
// vertex color is applied. With a value of 0, only fully transparent texels are dropped.
const char* const kAlphaTestFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform float EN_alpha_value;
void main()
{
    vec4 texColor = texture2D(EN_Texture0, v_texCoord);
    if (texColor.a <= EN_alpha_value) {
        discard;
    }
    gl_FragColor = texColor * v_fragmentColor;
}
)";

// Ignores vertex color; the texel is the output as it is.
const char* const kTextureFrag = R"(
varying mediump vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(EN_Texture0, v_texCoord);
}
)";

// Tints every texel by one uniform color, in place of a per-vertex color.
const char* const kTextureUColorFrag = R"(
uniform vec4 u_color;
varying mediump vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(EN_Texture0, v_texCoord) * u_color;
}
)";

// Only the texture's alpha is read. RGB comes from the vertex color, and coverage is vertex alpha
// times texel alpha.
const char* const kA8Frag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb,
                        v_fragmentColor.a * texture2D(EN_Texture0, v_texCoord).a);
}
)";

// step(0.0, 1.0 - length) is 1 inside the unit circle of texture coordinates and 0 outside. At
// (0.6, 0.8) the length is 1, so the fragment keeps its color. At (0.8, 0.8) the length is about
// 1.13, so the output is fully transparent.
const char* const kLengthFrag = R"(
varying lowp vec4 v_color;
varying mediump vec2 v_texcoord;
void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

// Gray is the dot product of the tinted color with the Rec. 709 luma weights, written into all
// three channels. Alpha is kept.
const char* const kGrayFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    vec4 c = v_fragmentColor * texture2D(EN_Texture0, v_texCoord);
    float gray = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    gl_FragColor = vec4(gray, gray, gray, c.a);
}
)";

// The text color comes from u_textColor and the glyph's coverage from texture alpha. The vertex
// color multiplies the result.
const char* const kLabelFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_textColor;
void main()
{
    gl_FragColor = v_fragmentColor *
        vec4(u_textColor.rgb, u_textColor.a * texture2D(EN_Texture0, v_texCoord).a);
}
)";

// u_effectType picks what is drawn. 0 draws the text from texel alpha. 1 draws the outline where
// the red channel is set but the glyph is not: a texel with r 1 and a 0.25 gives outline 0.75. Any
// other value draws the effect color over the whole red channel.
const char* const kLabelOutlineFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;
uniform int u_effectType;
void main()
{
    vec4 texel = texture2D(EN_Texture0, v_texCoord);
    if (u_effectType == 0) {
        gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texel.a);
    } else if (u_effectType == 1) {
        float outline = texel.r * (1.0 - texel.a);
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * outline);
    } else {
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * texel.r);
    }
}
)";

// Alpha ramps from 0 at a distance value of 0.46 to 1 at 0.54, so the glyph edge sits at 0.5: a
// value of 0.5 gives alpha 0.5 before the text color's alpha is applied.
const char* const kLabelDistanceFieldFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_textColor;
void main()
{
    float dist = texture2D(EN_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

// The color blends from the effect color to the text color as edge alpha rises. Coverage is the
// larger of edge alpha and a glow term. At a distance of 0.49, edge alpha is about 0.32 and the
// glow, smoothstep(0.5, 1, 0.7), is 0.352, so the glow sets the coverage there.
const char* const kLabelDistanceFieldGlowFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;
void main()
{
    float dist = texture2D(EN_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist);
    float mu = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, mu) * color.a);
}
)";

// RGB comes from the first texture and alpha from the red channel of the second. RGB is
// premultiplied by that alpha before the vertex color is applied.
const char* const kEtc1Frag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    vec4 texColor = vec4(texture2D(EN_Texture0, v_texCoord).rgb,
                         texture2D(EN_Texture1, v_texCoord).r);
    texColor.rgb *= texColor.a;
    gl_FragColor = v_fragmentColor * texColor;
}
)";

// Combines the two-texture ETC1 sampling with the same luma-weighted grayscale as kGrayFrag,
// keeping alpha.
const char* const kEtc1GrayFrag = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    vec4 texColor = vec4(texture2D(EN_Texture0, v_texCoord).rgb,
                         texture2D(EN_Texture1, v_texCoord).r);
    texColor.rgb *= texColor.a;
    vec4 c = v_fragmentColor * texColor;
    float gray = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    gl_FragColor = vec4(gray, gray, gray, c.a);
}
)";

// d is the distance from u_center in units of u_radius. Up to u_expand, the color is solid
// u_startColor; from there to 1 it mixes toward u_endColor; beyond 1 it is transparent. With
// u_expand 0.5 and d 0.75, the mix factor is 0.5. With u_expand 1, the mix branch is never
// reached.
const char* const kRadialFrag = R"(
uniform vec4 u_startColor;
uniform vec4 u_endColor;
uniform vec2 u_center;
uniform float u_radius;
uniform float u_expand;
varying vec4 v_position;
void main()
{
    float d = distance(v_position.xy, u_center) / u_radius;
    if (d <= 1.0) {
        if (d <= u_expand) {
            gl_FragColor = u_startColor;
        } else {
            gl_FragColor = mix(u_startColor, u_endColor, (d - u_expand) / (1.0 - u_expand));
        }
    } else {
        gl_FragColor = vec4(0.0, 0.0, 0.0, 0.0);
    }
}
)";

// Sends position only, for flat uniform-color meshes drawn with k3DColorFrag.
const char* const k3DPositionVert = R"(
attribute vec4 a_position;
void main()
{
    gl_Position = EN_MVPMatrix * a_position;
}
)";

// Every fragment gets u_color. Nothing varies across the mesh.
const char* const k3DColorFrag = R"(
uniform vec4 u_color;
void main()
{
    gl_FragColor = u_color;
}
)";

// With USE_SKINNING defined, it calls skinnedPosition, which only kSkinningPrefix defines, so the
// prefix has to be joined in front of this text.
const char* const k3DPositionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying mediump vec2 v_texCoord;
void main()
{
#ifdef USE_SKINNING
    gl_Position = EN_MVPMatrix * skinnedPosition(a_position);
#else
    gl_Position = EN_MVPMatrix * a_position;
#endif
    v_texCoord = a_texCoord;
}
)";

// Joints are three rows of a 3x4 matrix each; up to four joints weigh on a vertex.
const char* const kSkinningPrefix = R"(
#define USE_SKINNING 1
#define SKINNING_JOINT_COUNT 60
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];
vec4 skinRows[3];
void blendJoints()
{
    skinRows[0] = vec4(0.0);
    skinRows[1] = vec4(0.0);
    skinRows[2] = vec4(0.0);
    for (int i = 0; i < 4; ++i) {
        float weight = a_blendWeight[i];
        int joint = int(a_blendIndex[i]) * 3;
        skinRows[0] += u_matrixPalette[joint] * weight;
        skinRows[1] += u_matrixPalette[joint + 1] * weight;
        skinRows[2] += u_matrixPalette[joint + 2] * weight;
    }
}
vec4 skinnedPosition(vec4 position)
{
    blendJoints();
    vec4 p = vec4(position.xyz, 1.0);
    return vec4(dot(p, skinRows[0]), dot(p, skinRows[1]), dot(p, skinRows[2]), 1.0);
}
vec3 skinnedNormal(vec3 normal)
{
    return vec3(dot(normal, skinRows[0].xyz), dot(normal, skinRows[1].xyz),
                dot(normal, skinRows[2].xyz));
}
)";

// Tints the texel by one uniform color. It reads only v_texCoord, matching k3DPositionTextureVert.
const char* const k3DTextureFrag = R"(
varying mediump vec2 v_texCoord;
uniform vec4 u_color;
void main()
{
    gl_FragColor = texture2D(EN_Texture0, v_texCoord) * u_color;
}
)";

// Lit vertex stage: positions and light vectors in view space. Normal mapping moves the
// light vectors into tangent space; skinning (its prefix) moves the vertex first.
const char* const k3DPositionNormalVert = R"(
attribute vec4 a_position;
attribute vec3 a_normal;
attribute vec2 a_texCoord;
#ifdef USE_NORMAL_MAPPING
attribute vec3 a_tangent;
attribute vec3 a_binormal;
#endif
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
varying mediump vec2 v_texCoord;
varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
varying vec3 v_vertexToPointLight[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToSpotLight[MAX_SPOT_LIGHT_NUM];
varying vec3 v_normal;
void main()
{
#ifdef USE_SKINNING
    vec4 viewPosition = EN_MVMatrix * skinnedPosition(a_position);
    vec3 normal = normalize(EN_NormalMatrix * skinnedNormal(a_normal));
#else
    vec4 viewPosition = EN_MVMatrix * a_position;
    vec3 normal = normalize(EN_NormalMatrix * a_normal);
#endif
#ifdef USE_NORMAL_MAPPING
    vec3 tangent = normalize(EN_NormalMatrix * a_tangent);
    vec3 binormal = normalize(EN_NormalMatrix * a_binormal);
    mat3 toTangent = mat3(tangent.x, binormal.x, normal.x,
                          tangent.y, binormal.y, normal.y,
                          tangent.z, binormal.z, normal.z);
#endif
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
#ifdef USE_NORMAL_MAPPING
        v_dirLightDirection[i] = toTangent * u_DirLightSourceDirection[i];
#else
        v_dirLightDirection[i] = u_DirLightSourceDirection[i];
#endif
    }
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 toLight = u_PointLightSourcePosition[i] - viewPosition.xyz;
#ifdef USE_NORMAL_MAPPING
        v_vertexToPointLight[i] = toTangent * toLight;
#else
        v_vertexToPointLight[i] = toLight;
#endif
    }
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 toLight = u_SpotLightSourcePosition[i] - viewPosition.xyz;
#ifdef USE_NORMAL_MAPPING
        v_vertexToSpotLight[i] = toTangent * toLight;
#else
        v_vertexToSpotLight[i] = toLight;
#endif
    }
    v_normal = normal;
    v_texCoord = a_texCoord;
    gl_Position = EN_PMatrix * viewPosition;
}
)";

// Lit fragment stage; LIT_TEXTURE selects the textured variant.
const char* const k3DLitFrag = R"(
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
uniform vec3 u_AmbientLightSourceColor;
uniform vec4 u_color;
#ifdef USE_NORMAL_MAPPING
uniform sampler2D u_normalTex;
#endif
varying mediump vec2 v_texCoord;
varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
varying vec3 v_vertexToPointLight[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToSpotLight[MAX_SPOT_LIGHT_NUM];
varying vec3 v_normal;
vec3 diffuse(vec3 normal, vec3 lightDirection, vec3 lightColor, float attenuation)
{
    return lightColor * max(dot(normal, lightDirection), 0.0) * attenuation;
}
void main()
{
#ifdef USE_NORMAL_MAPPING
    vec3 normal = normalize(2.0 * texture2D(u_normalTex, v_texCoord).xyz - 1.0);
#else
    vec3 normal = normalize(v_normal);
#endif
    vec3 light = u_AmbientLightSourceColor;
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
        light += diffuse(normal, normalize(-v_dirLightDirection[i]), u_DirLightSourceColor[i], 1.0);
    }
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 d = v_vertexToPointLight[i] * u_PointLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(d, d), 0.0, 1.0);
        light += diffuse(normal, normalize(v_vertexToPointLight[i]), u_PointLightSourceColor[i],
                         attenuation);
    }
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 d = v_vertexToSpotLight[i] * u_SpotLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(d, d), 0.0, 1.0);
        vec3 toLight = normalize(v_vertexToSpotLight[i]);
        float spotCos = dot(toLight, -u_SpotLightSourceDirection[i]);
        float cone = smoothstep(u_SpotLightSourceOuterAngleCos[i],
                                u_SpotLightSourceInnerAngleCos[i], spotCos);
        light += diffuse(normal, toLight, u_SpotLightSourceColor[i], attenuation * cone);
    }
#ifdef LIT_TEXTURE
    gl_FragColor = texture2D(EN_Texture0, v_texCoord) * u_color * vec4(light, 1.0);
#else
    gl_FragColor = u_color * vec4(light, 1.0);
#endif
}
)";

// Passes per-particle color and texture coordinate through, for k3DParticleTextureFrag or
// k3DParticleColorFrag.
const char* const k3DParticleVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main()
{
    v_color = a_color;
    v_texCoord = a_texCoord;
    gl_Position = EN_MVPMatrix * a_position;
}
)";

// Texel, vertex color and uniform color multiply together. A zero in any channel of any of them
// clears that channel.
const char* const k3DParticleTextureFrag = R"(
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform vec4 u_color;
void main()
{
    gl_FragColor = texture2D(EN_Texture0, v_texCoord) * v_color * u_color;
}
)";

// Used for untextured particles: vertex color tinted by u_color.
const char* const k3DParticleColorFrag = R"(
varying lowp vec4 v_color;
uniform vec4 u_color;
void main()
{
    gl_FragColor = v_color * u_color;
}
)";

// Writing xyww makes depth w/w = 1 after the perspective divide, so the sky lies on the far plane
// behind all other geometry. The untransformed position doubles as the cube-map direction, so the
// sky turns only with u_cameraRot.
const char* const k3DSkyboxVert = R"(
attribute vec3 a_position;
uniform mat4 u_cameraRot;
varying vec3 v_reflect;
void main()
{
    vec4 position = u_cameraRot * vec4(a_position, 1.0);
    v_reflect = a_position;
    gl_Position = position.xyww;
}
)";

// Samples the cube map along the interpolated direction, then tints by u_color.
const char* const k3DSkyboxFrag = R"(
uniform samplerCube u_Env;
uniform vec4 u_color;
varying vec3 v_reflect;
void main()
{
    gl_FragColor = textureCube(u_Env, v_reflect) * u_color;
}
)";

// The normal is passed through without a normal matrix, so the terrain fragment stage's lighting
// compares it with u_lightDir in the mesh's own space.
const char* const k3DTerrainVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
varying mediump vec2 v_texCoord;
varying vec3 v_normal;
void main()
{
    gl_Position = EN_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_normal = a_normal;
}
)";

// Up to four detail layers blended by the alpha map, lit by one directional light or a
// light map.
const char* const k3DTerrainFrag = R"(
varying mediump vec2 v_texCoord;
varying vec3 v_normal;
uniform int u_has_alpha;
uniform int u_has_light_map;
uniform sampler2D u_alphaMap;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
uniform sampler2D u_lightMap;
uniform float u_detailSize[4];
uniform vec3 u_lightDir;
void main()
{
    vec4 lightColor;
    if (u_has_light_map <= 0) {
        lightColor = vec4(1.0, 1.0, 1.0, 1.0) * max(dot(v_normal, -u_lightDir), 0.0);
    } else {
        lightColor = texture2D(u_lightMap, v_texCoord);
    }
    if (u_has_alpha <= 0) {
        gl_FragColor = texture2D(u_texture0, v_texCoord) * lightColor;
    } else {
        vec4 blend = texture2D(u_alphaMap, v_texCoord);
        vec4 color = texture2D(u_texture0, v_texCoord * u_detailSize[0]) * blend.r +
                     texture2D(u_texture1, v_texCoord * u_detailSize[1]) * blend.g +
                     texture2D(u_texture2, v_texCoord * u_detailSize[2]) * blend.b +
                     texture2D(u_texture3, v_texCoord * u_detailSize[3]) * blend.a;
        gl_FragColor = vec4(color.rgb * lightColor.rgb, 1.0);
    }
}
)";

// Positions are used directly as clip-space x and y, with no matrix. The uniform depth sets z, and
// w is 1, so the quad lands at exactly that normalized depth across the whole surface.
const char* const kCameraClearVert = R"(
uniform float depth;
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = vec4(a_position.xy, depth, 1.0);
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Outputs the interpolated vertex color, with no texture read, even though the paired vertex stage
// also sends a texture coordinate.
const char* const kCameraClearFrag = R"(
varying lowp vec4 v_fragmentColor;
void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

}  // namespace shaders
}  // namespace engine
