#version 430
// StochasticPointMask: the mask (one channel): 1 where a point of frame A reached the pixel of
// frame B, 0 (cleared) elsewhere.
layout(location = 0) out float Mask;

void main()
{
    Mask = 1.0;
}
