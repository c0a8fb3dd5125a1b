// Washes the picture in red, leaving a trace of its own drawing. Colours are premultiplied by alpha.
precision mediump float;
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;

const vec3 kColor = vec3(1.0, 0.2, 0.18);
const float kStrength = 0.7;

void main()
{
    vec4 texel = texture2D(u_texture, v_texCoord) * v_color;
    gl_FragColor = vec4(mix(texel.rgb, kColor * texel.a, kStrength), texel.a);
}
