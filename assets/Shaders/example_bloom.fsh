// Bloom look: kept as an asset only; the program is the engine's built-in bloom kind.
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;

void main() {
    vec4 c = texture2D(u_texture, v_texCoord) * v_fragmentColor;
    vec3 glow = max(c.rgb - vec3(0.6), vec3(0.0)) * 1.5;
    gl_FragColor = vec4(min(c.rgb + glow, vec3(1.0)), c.a);
}
