#version 430
// StochasticMotion: writes, for the surface point seen at this pixel, its normalised window
// position in the other frame minus that in this frame (x, y in image widths and heights, z in
// depth range units). Both positions are computed alike from the interpolated clip positions, so
// a point that does not move writes exactly (0, 0, 0). A point behind the other frame's viewer
// (w <= 0) has no position there and writes (0, 0, 0) as well.

in vec4 vThisClip;
in vec4 vOtherClip;
layout(location = 0) out vec3 Motion;

vec3 Window(vec4 clip)
{
    return clip.xyz / clip.w * 0.5 + 0.5;
}

void main()
{
    Motion = vOtherClip.w > 0.0 && vThisClip.w > 0.0 ? Window(vOtherClip) - Window(vThisClip) : vec3(0.0);
}
