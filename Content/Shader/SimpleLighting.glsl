// Simple lighting of the mesh shaders: one light, Blinn-Phong, a material's colours, no textures.
// Included by ShadeSimpleMesh.frag ("OpenGL.Shade.SimpleMesh" and the frustum display
// "DrawingFrustum") and by the layered-perspective projection's fragment stage.
//
// Uniforms the filters set by name:
//   "CameraPosition"            vec3   the camera in world space
//   "LightSources[0]." + member  the light: "m_iLightType" int, "m_vPosition" vec4, "m_vColor"
//                               vec4, "m_vAttenuation" vec3, "m_fSpotCutoff" float (the cone's
//                               full angle in degrees), "m_vSpotDirection" vec3
//   "u_Material." + member      "m_vEmission", "m_vAmbient", "m_vDiffuse", "m_vSpecular" vec4,
//                               "m_fShininess" float
//
// With P the world position, N = normalize(WorldNormal), V = normalize(CameraPosition - P) and
// Lc the light's rgb (normalising a zero vector gives the zero vector):
//   light type 2 (directional): L = normalize(m_vPosition.xyz), the direction towards the light;
//     f = 1
//   light types 0 (point) and 1 (spot): d = |m_vPosition.xyz - P|, L = (m_vPosition.xyz - P) / d;
//     f = 1 / (a.x + a.y d + a.z d^2) with a = m_vAttenuation, or 1 when that sum is not positive;
//     a spot light has f = 0 where dot(-L, normalize(m_vSpotDirection)) < cos(m_fSpotCutoff / 2)
//   any other type: f = 0 (the light adds its ambient part only)
//   NdotL = max(dot(N, L), 0); H = normalize(L + V); NdotH = max(dot(N, H), 0)
//   s = pow(NdotH, m_fShininess) when NdotL > 0 and NdotH > 0, else 0
//   colour.rgb = Ke + Ka Lc + f Lc (Kd NdotL + Ks s); colour.a = Kd.a
// (Ke, Ka, Kd, Ks: the material's emission, ambient, diffuse and specular colours.)
struct LightSource
{
    int m_iLightType;
    vec4 m_vPosition;
    vec4 m_vColor;
    vec3 m_vAttenuation;
    float m_fSpotCutoff;
    vec3 m_vSpotDirection;
};

struct Material
{
    vec4 m_vEmission;
    vec4 m_vAmbient;
    vec4 m_vDiffuse;
    vec4 m_vSpecular;
    float m_fShininess;
};

uniform LightSource LightSources[1];
uniform Material u_Material;
uniform vec3 CameraPosition;

vec3 SafeNormalize(vec3 v)
{
    float len = length(v);
    return len > 0.0 ? v / len : vec3(0.0);
}

// The lit colour at the world-space position with the (interpolated) world-space normal.
vec4 SimpleLighting(vec3 WorldPosition, vec3 WorldNormal)
{
    LightSource light = LightSources[0];
    vec3 N = SafeNormalize(WorldNormal);
    vec3 V = SafeNormalize(CameraPosition - WorldPosition);

    vec3 L = vec3(0.0);
    float f = 0.0;
    if (light.m_iLightType == 2)
    {
        L = SafeNormalize(light.m_vPosition.xyz);
        f = 1.0;
    }
    else if (light.m_iLightType == 0 || light.m_iLightType == 1)
    {
        vec3 toLight = light.m_vPosition.xyz - WorldPosition;
        float d = length(toLight);
        L = d > 0.0 ? toLight / d : vec3(0.0);
        float k = light.m_vAttenuation.x + light.m_vAttenuation.y * d + light.m_vAttenuation.z * d * d;
        f = k > 0.0 ? 1.0 / k : 1.0;
        if (light.m_iLightType == 1 &&
            dot(-L, SafeNormalize(light.m_vSpotDirection)) < cos(radians(light.m_fSpotCutoff * 0.5)))
            f = 0.0;
    }

    float NdotL = max(dot(N, L), 0.0);
    vec3 H = SafeNormalize(L + V);
    float NdotH = max(dot(N, H), 0.0);
    float s = (NdotL > 0.0 && NdotH > 0.0) ? pow(NdotH, u_Material.m_fShininess) : 0.0;

    vec3 Lc = light.m_vColor.rgb;
    vec3 rgb = u_Material.m_vEmission.rgb + u_Material.m_vAmbient.rgb * Lc +
               f * Lc * (u_Material.m_vDiffuse.rgb * NdotL + u_Material.m_vSpecular.rgb * s);
    return vec4(rgb, u_Material.m_vDiffuse.a);
}
