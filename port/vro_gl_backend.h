// The drawing device: a Direct3D 11-shaped device, immediate context and swap chain carried out
// over OpenGL 3.3 core on the platform layer's window and context.
//
// The engine calls the operations by name (vro_gl_CreateBuffer, vro_gl_Draw ...); every object it
// gets back (device, context, swap chain, buffer, texture, view, state, layout, shader) is a
// gl_object owned by the device and reference counted through vro_gl_Release. No operation fails:
// each returns 0. Buffers keep CPU copies so Map never waits for the driver; Unmap sends the whole
// copy. A texture has a copy only from Map to Unmap, which sends it and lets it go. Targets and
// viewport are applied lazily before the next clear or draw.
// vro_gl_snapshot/vro_gl_restore let a network session go back to a recorded set of objects. A
// texture of the snapshot that nothing but the snapshot holds any more (the engine and every live
// view have let it go) is parked: its pixels are kept packed and its OpenGL storage is given back,
// until a restore or a new reference brings it back with the same pixels.
//
// Use: vro_gl_create_device(..., &swap_chain, &device, &level, &context);
//      vro_gl_CreateBuffer(device, &desc, &initial, &buffer); vro_gl_IASetVertexBuffers(...);
//      vro_gl_Draw(6, 0); vro_gl_Present(swap_chain, 1, 0); vro_gl_Release(buffer);
// Diagnostics go to standard error with the prefix "vro_gl: ".
#pragma once
#include <cstddef>
#include <cstdint>

#include "native/native_packed.h"

// ---- Direct3D-shaped description records (the published field layout; only some fields are read) ----
typedef int32_t vro_hresult;
constexpr vro_hresult vro_s_ok = 0;

struct D3D11_BUFFER_DESC {
  uint32_t ByteWidth;
  uint32_t Usage;
  uint32_t BindFlags;
  uint32_t CPUAccessFlags;
  uint32_t MiscFlags;
  uint32_t StructureByteStride;
};

struct D3D11_SUBRESOURCE_DATA {
  const void *pSysMem;
  uint32_t SysMemPitch;
  uint32_t SysMemSlicePitch;
};

struct DXGI_SAMPLE_DESC {
  uint32_t Count;
  uint32_t Quality;
};

struct D3D11_TEXTURE2D_DESC {
  uint32_t Width;
  uint32_t Height;
  uint32_t MipLevels;
  uint32_t ArraySize;
  uint32_t Format;
  DXGI_SAMPLE_DESC SampleDesc;
  uint32_t Usage;
  uint32_t BindFlags;
  uint32_t CPUAccessFlags;
  uint32_t MiscFlags;
};

struct D3D11_INPUT_ELEMENT_DESC {
  const char *SemanticName;
  uint32_t SemanticIndex;
  uint32_t Format;
  uint32_t InputSlot;
  uint32_t AlignedByteOffset;
  uint32_t InputSlotClass;
  uint32_t InstanceDataStepRate;
};

struct D3D11_RENDER_TARGET_BLEND_DESC {
  int32_t BlendEnable;
  uint32_t SrcBlend;
  uint32_t DestBlend;
  uint32_t BlendOp;
  uint32_t SrcBlendAlpha;
  uint32_t DestBlendAlpha;
  uint32_t BlendOpAlpha;
  uint8_t RenderTargetWriteMask;
};

struct D3D11_BLEND_DESC {
  int32_t AlphaToCoverageEnable;
  int32_t IndependentBlendEnable;
  D3D11_RENDER_TARGET_BLEND_DESC RenderTarget[8];
};

struct D3D11_DEPTH_STENCILOP_DESC {
  uint32_t StencilFailOp;
  uint32_t StencilDepthFailOp;
  uint32_t StencilPassOp;
  uint32_t StencilFunc;
};

struct D3D11_DEPTH_STENCIL_DESC {
  int32_t DepthEnable;
  uint32_t DepthWriteMask;
  uint32_t DepthFunc;
  int32_t StencilEnable;
  uint8_t StencilReadMask;
  uint8_t StencilWriteMask;
  D3D11_DEPTH_STENCILOP_DESC FrontFace;
  D3D11_DEPTH_STENCILOP_DESC BackFace;
};

struct D3D11_RASTERIZER_DESC {
  uint32_t FillMode;
  uint32_t CullMode;
  int32_t FrontCounterClockwise;
  int32_t DepthBias;
  float DepthBiasClamp;
  float SlopeScaledDepthBias;
  int32_t DepthClipEnable;
  int32_t ScissorEnable;
  int32_t MultisampleEnable;
  int32_t AntialiasedLineEnable;
};

struct D3D11_SAMPLER_DESC {
  uint32_t Filter;
  uint32_t AddressU;
  uint32_t AddressV;
  uint32_t AddressW;
  float MipLODBias;
  uint32_t MaxAnisotropy;
  uint32_t ComparisonFunc;
  float BorderColor[4];
  float MinLOD;
  float MaxLOD;
};

struct D3D11_VIEWPORT {
  float TopLeftX;
  float TopLeftY;
  float Width;
  float Height;
  float MinDepth;
  float MaxDepth;
};

struct D3D11_MAPPED_SUBRESOURCE {
  void *pData;
  uint32_t RowPitch;
  uint32_t DepthPitch;
};

struct D3D11_BOX {
  uint32_t left, top, front, right, bottom, back;
};

struct DXGI_RATIONAL {
  uint32_t Numerator;
  uint32_t Denominator;
};

struct DXGI_MODE_DESC {
  uint32_t Width;
  uint32_t Height;
  DXGI_RATIONAL RefreshRate;
  uint32_t Format;
  uint32_t ScanlineOrdering;
  uint32_t Scaling;
};

struct DXGI_SWAP_CHAIN_DESC {
  DXGI_MODE_DESC BufferDesc;
  DXGI_SAMPLE_DESC SampleDesc;
  uint32_t BufferUsage;
  uint32_t BufferCount;
  void *OutputWindow;
  int32_t Windowed;
  uint32_t SwapEffect;
  uint32_t Flags;
};

// Values the engine passes.
constexpr uint32_t vro_bind_vertex_buffer = 0x1;
constexpr uint32_t vro_bind_index_buffer = 0x2;
constexpr uint32_t vro_bind_constant_buffer = 0x4;
constexpr uint32_t vro_bind_shader_resource = 0x8;
constexpr uint32_t vro_bind_render_target = 0x20;
constexpr uint32_t vro_bind_depth_stencil = 0x40;
constexpr uint32_t vro_format_r32g32b32a32_float = 2;  // four floats
constexpr uint32_t vro_format_r32g32b32_float = 6;
constexpr uint32_t vro_format_r32g32_float = 16;
constexpr uint32_t vro_format_r8g8b8a8_unorm = 28;
constexpr uint32_t vro_format_r32_float = 41;
constexpr uint32_t vro_format_d24_unorm_s8_uint = 45;
constexpr uint32_t vro_format_d16_unorm = 55;
constexpr uint32_t vro_format_r16_uint = 57;
constexpr uint32_t vro_format_b8g8r8a8_unorm = 87;
constexpr uint32_t vro_append_aligned_element = 0xFFFFFFFFu;
constexpr uint32_t vro_map_read = 1;
constexpr uint32_t vro_map_write_discard = 4;
constexpr uint32_t vro_map_write_no_overwrite = 5;
constexpr uint32_t vro_clear_depth = 1;
// How far `passes` passes of the blur's nine-tap kernel reach: 4 texels a pass. A blur pass that
// asks for several vertical passes at once (port/vro_gl_shaders.h) is drawn again over the strips
// of that many rows along the top and bottom edges.
constexpr int vro_gl_blur_edge_reach(int passes) { return 4 * passes; }
constexpr int vro_gl_blur_max_reach = 16;
constexpr uint32_t vro_clear_stencil = 2;
constexpr uint32_t vro_usage_default = 0;
constexpr uint32_t vro_usage_dynamic = 2;
constexpr uint32_t vro_cpu_access_write = 0x10000;
// Blend factors (D3D11_BLEND) and operations (D3D11_BLEND_OP); the factors from source colour
// to inverse destination colour run in OpenGL's order.
constexpr uint32_t vro_blend_zero = 1;
constexpr uint32_t vro_blend_one = 2;
constexpr uint32_t vro_blend_src_colour = 3;
constexpr uint32_t vro_blend_src_alpha = 5;
constexpr uint32_t vro_blend_inv_src_alpha = 6;
constexpr uint32_t vro_blend_inv_dest_colour = 10;
constexpr uint32_t vro_blend_op_add = 1;
constexpr uint32_t vro_blend_op_subtract = 2;
constexpr uint32_t vro_blend_op_rev_subtract = 3;
constexpr uint32_t vro_blend_op_min = 4;
constexpr uint32_t vro_blend_op_max = 5;
constexpr uint8_t vro_colour_write_all = 0x0F;
// Sampler filters and address modes.
constexpr uint32_t vro_filter_point = 0;
constexpr uint32_t vro_filter_linear = 0x15;
constexpr uint32_t vro_address_wrap = 1;
constexpr uint32_t vro_address_mirror = 2;
constexpr uint32_t vro_address_clamp = 3;
// Depth tests (D3D11_COMPARISON_FUNC runs from never, 1, to always, 8, in OpenGL's order).
constexpr uint32_t vro_comparison_never = 1;
constexpr uint32_t vro_comparison_less_equal = 4;
constexpr uint32_t vro_comparison_always = 8;
constexpr uint32_t vro_depth_write_all = 1;
// Rasterizer settings (no effect on this device).
constexpr uint32_t vro_fill_solid = 3;
constexpr uint32_t vro_cull_none = 1;

// ---- device objects -----------------------------------------------------------------------------------
enum gl_object_kind : int {
  gl_kind_device = 1,  // device, context or swap chain
  gl_kind_buffer = 2,
  gl_kind_texture = 3,
  gl_kind_view = 4,  // shader-resource, render-target or depth-stencil view
  gl_kind_blend = 5,
  gl_kind_sampler = 6,
  gl_kind_layout = 7,
  gl_kind_shader = 8,
  gl_kind_state = 9,  // depth-stencil or rasterizer state
};

constexpr int gl_max_layout_elements = 8;

struct gl_layout_element {
  int location;
  int components;
  unsigned type;
  int normalized;
  unsigned offset;
};

struct gl_object {
  int kind;
  int references;
  unsigned name;  // OpenGL buffer, texture or sampler; 0 otherwise and for the back buffer
  unsigned size;  // buffer bytes
  unsigned bind_flags;
  unsigned width, height;
  int is_backbuffer;
  int is_depth;
  int is_float;        // four-float texture (format 2)
  unsigned format;     // the texture's DXGI format
  uint8_t *copy;       // CPU copy of a buffer (always) or of a texture's pixels (while mapped)
  int mapped_to_read;  // a colour texture mapped for reading: its copy holds what was drawn into it
  gl_object *texture;  // a view's resource (the view holds one reference)
  // blend state
  int blend_enable;
  unsigned src, dst, op, src_alpha, dst_alpha, op_alpha;
  unsigned write_mask;
  // depth-stencil state
  int depth_enable;
  int depth_write;
  unsigned depth_func;
  // input layout
  int num_elements;
  gl_layout_element elements[gl_max_layout_elements];
  // shader
  const char *shader_name;  // built-in program it was identified as, null when unknown
  gl_object *next_in_all;
  int in_snapshot;
  int references_in_snapshot;
  native_packed parked;  // a parked texture's pixels (it has no OpenGL texture then), else empty
};

// The context's bound objects and settings. The first 21 entries (through targets) are the object
// references that releasing an object or restoring a snapshot clears.
struct gl_state {
  gl_object *layout;
  gl_object *vertex_buffer;
  gl_object *index_buffer;
  gl_object *pixel_shader;
  gl_object *blend;
  gl_object *depth;
  gl_object *depth_view;
  gl_object *constants[4];
  gl_object *textures[4];
  gl_object *samplers[4];
  gl_object *targets[2];
  unsigned stride, vertex_offset, index_offset;
  unsigned index_type;
  unsigned vao, framebuffer;
  int target_is_window;
  float viewport[4];
  int dirty_targets;
};
constexpr int gl_state_object_slots = 21;

// Presenting state (gfx/vro_present): kept with the device for the whole run.
constexpr int vro_gl_screenshot_name_max = 64;
struct vro_gl_present_state {
  unsigned scaled_framebuffer, scaled_colour, scaled_depth;  // offscreen picture, 0 until first use
  int scaled_width, scaled_height;                           // size its storage was last made for
  bool screenshot_wanted;
  char screenshot_name[vro_gl_screenshot_name_max + 1];  // of the asked-for picture, "" for a numbered one
  uint32_t presents_counted;                             // presents while KVT_SCREENSHOTS is set
  uint32_t shots_taken;
};

extern gl_state vro_gl_state;
extern vro_gl_present_state vro_gl_present;
extern gl_object *all_objects;  // every live object, newest first

// ---- creation and device operations -----------------------------------------------------------------
// Makes swap chain, device and context (three kind-1 objects), the vertex array and the target
// framebuffer; needs the entry points of vro_gl_load.
vro_hresult vro_gl_create_device(void *adapter, uint32_t driver_type, void *software, uint32_t flags,
                                 const uint32_t *feature_levels, uint32_t num_levels, uint32_t sdk_version,
                                 const DXGI_SWAP_CHAIN_DESC *desc, gl_object **swap_chain, gl_object **device,
                                 uint32_t *feature_level, gl_object **context);
// The device and context made by the last vro_gl_create_device (null before); the device looks at
// neither handle, so modules without the engine's handles pass these.
gl_object *vro_gl_current_device();
gl_object *vro_gl_current_context();
// Drops one reference; destroys the object at 0 (only unbinds it when it is in the snapshot).
// Answers the references left (0 for null).
int vro_gl_Release(gl_object *object);
// Adds one reference; answers the new count (0 for null).
int vro_gl_AddRef(gl_object *object);
// Buffer with a zero-filled CPU copy of ByteWidth bytes (1 for 0), filled from initial when given.
vro_hresult vro_gl_CreateBuffer(gl_object *device, const D3D11_BUFFER_DESC *desc, const D3D11_SUBRESOURCE_DATA *initial,
                                gl_object **buffer);
// 2-D texture by the format rule (depth, four floats, or BGRA bytes), nearest filtering, one level.
vro_hresult vro_gl_CreateTexture2D(gl_object *device, const D3D11_TEXTURE2D_DESC *desc,
                                   const D3D11_SUBRESOURCE_DATA *initial, gl_object **texture);
// Views refer to the resource and hold one reference on it; the description is not read.
vro_hresult vro_gl_CreateShaderResourceView(gl_object *device, gl_object *resource, const void *desc, gl_object **view);
vro_hresult vro_gl_CreateRenderTargetView(gl_object *device, gl_object *resource, const void *desc, gl_object **view);
vro_hresult vro_gl_CreateDepthStencilView(gl_object *device, gl_object *resource, const void *desc, gl_object **view);
// Blend state from RenderTarget[0].
vro_hresult vro_gl_CreateBlendState(gl_object *device, const D3D11_BLEND_DESC *desc, gl_object **state);
vro_hresult vro_gl_CreateDepthStencilState(gl_object *device, const D3D11_DEPTH_STENCIL_DESC *desc, gl_object **state);
// A kind-9 object without settings: rasterizer state has no effect.
vro_hresult vro_gl_CreateRasterizerState(gl_object *device, const D3D11_RASTERIZER_DESC *desc, gl_object **state);
vro_hresult vro_gl_CreateSamplerState(gl_object *device, const D3D11_SAMPLER_DESC *desc, gl_object **state);
// Layout of the first min(count, 8) elements; offsets append after 0xFFFFFFFF.
vro_hresult vro_gl_CreateInputLayout(gl_object *device, const D3D11_INPUT_ELEMENT_DESC *elements, uint32_t count,
                                     const void *shader_bytes, size_t shader_size, gl_object **layout);
// Shaders are identified by digest and size; an unknown file gives a shader that draws nothing.
vro_hresult vro_gl_CreateVertexShader(gl_object *device, const void *bytes, size_t size, void *linkage,
                                      gl_object **shader);
vro_hresult vro_gl_CreatePixelShader(gl_object *device, const void *bytes, size_t size, void *linkage,
                                     gl_object **shader);

// ---- context operations (the context handle is not looked at) ------------------------------------------
void vro_gl_IASetInputLayout(gl_object *context, gl_object *layout);
void vro_gl_IASetVertexBuffers(gl_object *context, uint32_t slot, uint32_t count, gl_object *const *buffers,
                               const uint32_t *strides, const uint32_t *offsets);
void vro_gl_IASetIndexBuffer(gl_object *context, gl_object *buffer, uint32_t format, uint32_t offset);
void vro_gl_IASetPrimitiveTopology(gl_object *context, uint32_t topology);
void vro_gl_VSSetShader(gl_object *context, gl_object *shader, void *const *instances, uint32_t count);
void vro_gl_PSSetShader(gl_object *context, gl_object *shader, void *const *instances, uint32_t count);
void vro_gl_VSSetConstantBuffers(gl_object *context, uint32_t slot, uint32_t count, gl_object *const *buffers);
void vro_gl_PSSetConstantBuffers(gl_object *context, uint32_t slot, uint32_t count, gl_object *const *buffers);
void vro_gl_PSSetShaderResources(gl_object *context, uint32_t slot, uint32_t count, gl_object *const *views);
void vro_gl_PSSetSamplers(gl_object *context, uint32_t slot, uint32_t count, gl_object *const *samplers);
void vro_gl_RSSetState(gl_object *context, gl_object *state);
void vro_gl_RSSetViewports(gl_object *context, uint32_t count, const D3D11_VIEWPORT *viewports);
void vro_gl_OMSetBlendState(gl_object *context, gl_object *blend, const float *factor, uint32_t mask);
void vro_gl_OMSetDepthStencilState(gl_object *context, gl_object *depth, uint32_t reference);
void vro_gl_OMSetRenderTargets(gl_object *context, uint32_t count, gl_object *const *views, gl_object *depth_view);
// Clears one colour target (bound alone for the clear), then restores the previous targets.
void vro_gl_ClearRenderTargetView(gl_object *context, gl_object *view, const float colour[4]);
// Clears depth (and stencil) of the currently bound targets.
void vro_gl_ClearDepthStencilView(gl_object *context, gl_object *view, uint32_t flags, float depth, uint8_t stencil);
// Hands out the CPU copy: a buffer's (kept between maps), or a fresh zeroed one for a texture;
// row pitch width * 4 for textures.
vro_hresult vro_gl_Map(gl_object *context, gl_object *resource, uint32_t subresource, uint32_t type, uint32_t flags,
                       D3D11_MAPPED_SUBRESOURCE *mapped);
// Sends the whole CPU copy to OpenGL; a texture's copy is released afterwards.
void vro_gl_Unmap(gl_object *context, gl_object *resource, uint32_t subresource);
// Whole-resource update from data (the box is not looked at).
void vro_gl_UpdateSubresource(gl_object *context, gl_object *resource, uint32_t subresource, const D3D11_BOX *box,
                              const void *data, uint32_t row_pitch, uint32_t depth_pitch);
// Triangle list of count vertices from start, when the draw can be prepared.
void vro_gl_Draw(gl_object *context, uint32_t count, uint32_t start);
// Indexed triangle list, when the draw can be prepared and an index buffer is bound.
void vro_gl_DrawIndexed(gl_object *context, uint32_t count, uint32_t start, int32_t base_vertex);

// ---- swap chain ----------------------------------------------------------------------------------------
// A texture object standing for the window's back buffer; a render-target view of it means the window.
vro_hresult vro_gl_GetBuffer(gl_object *swap_chain, uint32_t index, const void *interface_id, gl_object **surface);
// vro_gl_Present lives with presenting (gfx/vro_present.h).

// ---- own operations ------------------------------------------------------------------------------------
// Marks every live object as part of the snapshot with its current reference count.
void vro_gl_snapshot();
// Unbinds everything, gives snapshot objects back their recorded counts (and parked textures
// their OpenGL storage), destroys all others.
void vro_gl_restore();
// Whether a texture of the snapshot is parked (held by the snapshot alone, pixels packed).
bool vro_gl_parked(const gl_object *texture);
// Number of live objects (for bookkeeping checks).
int vro_gl_num_objects();

// ---- mapping tables (Direct3D value -> OpenGL enumerant) ----------------------------------------------------
unsigned vro_gl_blend_factor(uint32_t d3d_blend);
unsigned vro_gl_blend_op(uint32_t d3d_op);
unsigned vro_gl_comparison(uint32_t d3d_func);
