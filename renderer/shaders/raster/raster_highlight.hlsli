// The frame debugger's highlight of a draw call: a packed RGBA8 colour (red in the top byte, 0 for
// none) laid over what the draw leaves in the target, by the colour's alpha.

// `color` (0 to 1) and `weight` are the draw's output and the share of it the target takes; the
// target keeps 1 - weight of its own colour. After the call the target ends at
// (1 - a) x (what the draw gave) + a x highlight.
void applyHighlight(uint highlight, inout float3 color, inout float weight) {
    if (highlight == 0u) {
        return;
    }
    const float4 h = float4(float((highlight >> 24) & 0xFFu), float((highlight >> 16) & 0xFFu),
                            float((highlight >> 8) & 0xFFu), float(highlight & 0xFFu)) / 255.0;
    const float highlightedWeight = 1.0 - (1.0 - h.a) * (1.0 - weight);
    color = highlightedWeight > 0.0 ? ((1.0 - h.a) * weight * color + h.a * h.rgb) / highlightedWeight : h.rgb;
    weight = highlightedWeight;
}
