#version 430
layout(local_size_x = 8) in;
"quoted // not a comment"
/* open block
void main() {}
