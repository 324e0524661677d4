// What the stochastic rasterizer's point shaders share: the encoding of the motion textures, where
// the 16 samples of a pixel lie in time and space, and how a point of frame A or B is moved to
// the sample it feeds.
//
// Motion textures (GL_RGB32F, w by h). The forward texture holds at a pixel of frame A, where the
// mesh is the surface seen there, that surface point's position in frame B minus its position in
// A, in normalised window coordinates: x and y in units of the image width and height, z in units
// of the depth range (window depth). The backward texture holds the same at a pixel of B, from B
// to A. Pixels where the mesh is not seen hold (0, 0, 0): they stay in place, as a static surface
// does, so (0, 0, 0) also means "no displacement".
//
// Samples. Each pixel has 16 samples, sample i at time t_i = (i + 0.5) / 16 between frame A
// (t = 0) and frame B (t = 1). In the accumulation target, four times as wide and high as the
// image, pixel (x, y) owns the 4 by 4 sub-pixels (4x + sx, 4y + sy); sub-pixel (sx, sy) takes the
// time index of the ordered-dither matrix, row sy = 0 first:
//     0  8  2 10
//    12  4 14  6
//     3 11  1  9
//    15  7 13  5
// so that neighbouring sub-pixels lie far apart in time. SubPixelOfTime is that matrix inverted:
// for time index i, the sub-pixel sx + 4 sy.
//
// Moving a point. The point of pixel p of frame A (centre c = p + 0.5) with forward motion m
// lies at time t at c + t m.xy (w, h), with window depth d = depth_A(p) + t m.z. Its colour is
// colour_A(p), mixed with weight t with colour_B at c + m.xy (w, h) where B shows the same surface
// there (depth_B there within DepthTolerance of depth_A(p) + m.z); where B shows another surface
// (the point is hidden in B, or it is background that a moving surface covers in B) the point
// keeps A's colour. A point of B with backward motion m likewise lies at c + (1 - t) m.xy (w, h)
// with depth depth_B(p) + (1 - t) m.z, and mixes colour_B(p) with A's colour with weight 1 - t.
// The sample i of a point lands on the sub-pixel of time index i of the pixel that contains its
// position at t_i, when that pixel lies inside the image; the nearest of the samples that reach
// a sub-pixel is kept (depth test). With A = B every point stays at its pixel with its own
// colour, and the 16 samples of each pixel average to the input colour; for a static scene
// whose colours change they average to (A + B) / 2.

// How far a surface drawn again may lie behind the depth image it is tested against (window
// depth): the images of a graph come from other shaders whose depths differ in the last bits.
const float DepthTolerance = 1.0 / 8192.0;

const int SubPixelOfTime[16] = int[16](0, 10, 2, 8, 5, 15, 7, 13, 1, 11, 3, 9, 4, 14, 6, 12);

// A clip position outside the clip volume: a point placed there is not drawn.
const vec4 Outside = vec4(2.0, 2.0, 2.0, 1.0);

// One point of the point passes: the pixel it comes from and the sample it feeds.
struct PointSample
{
    ivec2 pixel;  // in the frame it comes from
    vec2 centre;  // the pixel's centre
    int index;    // the sample's time index
    float time;   // t of the sample
};

// Point vertexId of 16 w h: pixel vertexId / 16 (row by row), sample vertexId % 16.
// sampling = (w, h, samples per pixel, accumulation scale).
PointSample PointOf(int vertexId, vec4 sampling)
{
    int samples = int(sampling.z);
    int width = int(sampling.x);
    PointSample point;
    point.index = vertexId % samples;
    int pixelIndex = vertexId / samples;
    point.pixel = ivec2(pixelIndex % width, pixelIndex / width);
    point.centre = vec2(point.pixel) + 0.5;
    point.time = (float(point.index) + 0.5) / sampling.z;
    return point;
}

// The texel of the image at the pixel that contains the position (pixel units), clamped to the
// image.
vec4 TexelAt(sampler2D image, vec2 position, vec2 size)
{
    ivec2 pixel = clamp(ivec2(floor(position)), ivec2(0), ivec2(size) - 1);
    return texelFetch(image, pixel, 0);
}

// The point's own colour, mixed with weight with the other frame's colour where the other frame
// shows the same surface: its depth there lies within DepthTolerance of the depth expected.
vec4 PointColor(vec4 own, vec4 other, float otherDepth, float expectedDepth, float weight)
{
    return abs(otherDepth - expectedDepth) <= DepthTolerance ? mix(own, other, weight) : own;
}

// The clip position of sample index of a point at the position (pixel units) with the window
// depth, in the accumulation target; Outside when the position lies outside the image.
vec4 SamplePosition(vec2 position, float depth, int index, vec4 sampling)
{
    vec2 size = sampling.xy;
    vec2 pixel = floor(position);
    if (any(lessThan(pixel, vec2(0.0))) || any(greaterThanEqual(pixel, size)))
        return Outside;
    int subPixel = SubPixelOfTime[index];
    vec2 accumulation = pixel * sampling.w + vec2(subPixel % 4, subPixel / 4) + 0.5;
    return vec4(accumulation / (size * sampling.w) * 2.0 - 1.0, clamp(depth, 0.0, 1.0) * 2.0 - 1.0, 1.0);
}
