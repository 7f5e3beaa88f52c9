// Records of the RSP vertex passes. Transforms are stored row by row.
#pragma pack_matrix(row_major)

struct RSPViewport {
    float3 scale;
    float scalePad;
    float3 translate;
    float translatePad;
};
struct RSPFog {
    float mul;
    float offset;
};
struct RSPLight {
    float3 posDir;
    uint kc;
    float3 col;
    uint kl;
    float3 colc;
    uint kq;
};
struct RSPLookAt {
    float3 x;
    float xPad;
    float3 y;
    float yPad;
};
