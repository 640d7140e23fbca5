// Matrices and splines.
#include <gtest/gtest.h>

#include "core/ec_matrix.h"
#include "core/ec_spline.h"
#include "support/assert_log.h"

namespace {

// Checks the matrix and spline functions against values worked out by hand and against each other,
// for example by multiplying a matrix with its inverse or projecting a point and unprojecting it
// again. Matrices follow the row-vector convention: a point is multiplied from the left, the axes
// stand in the columns and the translation in row 3. The misuse tests run their calls inside
// logged_asserts and search the returned text for the failed condition, then check the return
// value or that the output kept its old contents.
const float pi = 3.14159265358979f;

// A tolerance of 0 turns this into an exact comparison, which suits products of small integers and
// the check that a matrix was left alone.
void expect_matrix_near(const matrix &a, const matrix &b, float tolerance) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << i << "," << j;
}

const matrix identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// The view axes match the world axes here, so only the translation differs from identity: the eye
// at z = -10 puts the world origin at view z = 10, stored in m[3][2].
TEST(Matrix, LookAtFromBehindTheOrigin) {
  matrix m;
  vector3d eye{0, 0, -10}, at{0, 0, 0}, up{0, 1, 0};
  ASSERT_TRUE(matrix_lookat_lh(&m, &eye, &at, &up));
  const matrix expected = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 10, 1}}};
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_EQ(m.m[i][j], expected.m[i][j]) << i << "," << j;
}

TEST(Matrix, LookAtDegenerateDirections) {
  matrix m;
  vector3d eye{1, 2, 3}, up{0, 1, 0};
  ASSERT_TRUE(matrix_lookat_lh(&m, &eye, &eye, &up));  // at == eye: z becomes (0, 0, 1)
  // Column 2 holds the view direction, so these three values are its x, y and z.
  EXPECT_EQ(m.m[0][2], 0.0f);
  EXPECT_EQ(m.m[1][2], 0.0f);
  EXPECT_EQ(m.m[2][2], 1.0f);
  // at - eye is (0, 10, 0), parallel to up. Their cross product is zero and gives no x axis, so
  // the fallback must fill column 0.
  vector3d at{1, 12, 3};  // looking along up: x degenerates to (0, 0, 1)
  ASSERT_TRUE(matrix_lookat_lh(&m, &eye, &at, &up));
  EXPECT_EQ(m.m[2][0], 1.0f);
  const std::string log = logged_asserts([&] { EXPECT_FALSE(matrix_lookat_lh(nullptr, &eye, &at, &up)); });
  EXPECT_NE(log.find("ASSERT( result )"), std::string::npos) << log;
}

// With a 90 degree vertical field of view the y scale is 1 / tan(45 degrees) = 1, and the x scale
// is that times 1080 / 1920 = 0.5625. Depth runs from 0 at the near plane to 1 at the far plane:
// 100/99 * z - 100/99 is 0 at z = 1, and 9900/99 = 100 at z = 100, which the divide by w = z makes
// 1.
TEST(Matrix, PerspectiveGolden) {
  matrix m;
  ASSERT_TRUE(matrix_perspective_fov_lh(&m, pi / 2, 1920, 1080, 1.0f, 100.0f));
  EXPECT_NEAR(m.m[1][1], 1.0f, 1e-6f);
  EXPECT_NEAR(m.m[0][0], 0.5625f, 1e-6f);
  EXPECT_FLOAT_EQ(m.m[2][2], 100.0f / 99.0f);
  EXPECT_FLOAT_EQ(m.m[3][2], -100.0f / 99.0f);
  EXPECT_EQ(m.m[2][3], 1.0f);
  EXPECT_EQ(m.m[3][3], 0.0f);
  EXPECT_EQ(m.m[0][1], 0.0f);
}

TEST(Matrix, PerspectiveRejectsBadArguments) {
  // Starts from known contents so that a partial write by a rejected call would show up at the
  // end.
  matrix m = identity;
  struct {
    float fov;
    int width, height;
    const char *report;
  } cases[] = {{1.0f, 0, 10, "width > 0"}, {1.0f, 10, -1, "height > 0"}, {0.0f, 10, 10, "fov > 0.0f"}};
  for (auto &c : cases) {
    const std::string log =
        logged_asserts([&] { EXPECT_FALSE(matrix_perspective_fov_lh(&m, c.fov, c.width, c.height, 1, 100)); });
    EXPECT_NE(log.find(std::string("ASSERT( ") + c.report + " )"), std::string::npos) << log;
  }
  expect_matrix_near(m, identity, 0.0f);  // untouched
}

TEST(Matrix, MultiplyAndInverse) {
  const matrix a = {{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
  const matrix b = {{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {1, 1, 1, 1}}};
  matrix r;
  matrix_multiply(&r, &a, &b);
  // First row by hand: 1*2 + 4*1 = 6, 2*3 + 4*1 = 10, 3*4 + 4*1 = 16, 4*1 = 4.
  const matrix ab = {{{6, 10, 16, 4}, {18, 26, 36, 8}, {30, 42, 56, 12}, {42, 58, 76, 16}}};
  expect_matrix_near(r, ab, 0.0f);

  matrix view, proj, m, inv, check;
  vector3d eye{3, -2, -15}, at{1, 1, 0}, up{0, 1, 0};
  matrix_lookat_lh(&view, &eye, &at, &up);
  matrix_perspective_fov_lh(&proj, 0.8f, 1280, 720, 0.5f, 200.0f);
  matrix_multiply(&m, &view, &proj);
  matrix_inverse(&inv, &m);
  matrix_multiply(&check, &m, &inv);
  expect_matrix_near(check, identity, 1e-4f);  // float rounding of a 15-unit translation
  // A dense matrix without zeros: every cofactor's sign and sub-determinant counts.
  const matrix dense = {{{2, -1, 0.5f, 3}, {1, 4, -2, 0.25f}, {-3, 0.5f, 5, 1}, {0.75f, 2, 1, -4}}};
  matrix_inverse(&inv, &dense);
  matrix_multiply(&check, &dense, &inv);
  expect_matrix_near(check, identity, 1e-6f);
  matrix_multiply(&check, &inv, &dense);
  expect_matrix_near(check, identity, 1e-6f);
  matrix_multiply(&m, &m, &identity);  // result may alias an operand
  matrix_multiply(&check, &view, &proj);
  expect_matrix_near(m, check, 0.0f);
}

TEST(Matrix, UnprojectInvertsTheProjection) {
  matrix view, proj, m;
  vector3d eye{10, 20, -30}, at{10, 20, 0}, up{0, -1, 0};
  matrix_lookat_lh(&view, &eye, &at, &up);
  matrix_perspective_fov_lh(&proj, 0.7f, 800, 600, 1.0f, 1000.0f);
  matrix_multiply(&m, &view, &proj);
  const matrix_viewport viewport{100, 50, 800, 600};
  for (vector3d world : {vector3d{10, 20, 0}, vector3d{14.5f, 17.25f, 0}, vector3d{3, 25, 40}}) {
    float v[4] = {world.x, world.y, world.z, 1};
    float c[4];
    for (int j = 0; j < 4; j++) c[j] = v[0] * m.m[0][j] + v[1] * m.m[1][j] + v[2] * m.m[2][j] + v[3] * m.m[3][j];
    // Maps clip space to pixels: divide by w, shift -1..1 to 0..1, and flip y because screen y
    // grows downwards. The first point lies on the view axis, so it lands in the viewport's
    // centre, (100 + 400, 50 + 300) = (500, 350).
    vector3d screen{viewport.x + (c[0] / c[3] + 1) / 2 * viewport.width,
                    viewport.y + (1 - c[1] / c[3]) / 2 * viewport.height, c[2] / c[3]};
    vector3d back;
    ASSERT_TRUE(matrix_unproject(&back, &screen, &viewport, &view, &proj));
    EXPECT_NEAR(back.x, world.x, 1e-2f);
    EXPECT_NEAR(back.y, world.y, 1e-2f);
    // The z tolerance is wider because depth is squeezed towards 1 far from the near plane, so a
    // small rounding error in screen.z grows when it is turned back into a distance.
    EXPECT_NEAR(back.z, world.z, 5e-2f);
  }
}

TEST(Spline, KnotsAndInterpolation) {
  const vector2d two[2] = {{0, 0}, {10, 4}};
  vector2d p;
  spline_position(two, 2, 0, 0.5f, &p);
  EXPECT_FLOAT_EQ(p.x, 5.0f);
  EXPECT_FLOAT_EQ(p.y, 2.0f);

  const vector2d path[4] = {{0, 0}, {1, 2}, {3, 3}, {7, 1}};
  spline_position(path, 4, 3, 1.0f, &p);  // last knot: P2 clamps to it
  EXPECT_EQ(p.x, 7.0f);
  EXPECT_EQ(p.y, 1.0f);
  // Segment k runs from knot k at t = 0 to knot k + 1 at t = 1, so segment 1 must start at x = 1
  // and end at x = 3.
  spline_position(path, 4, 1, 0.0f, &p);
  EXPECT_EQ(p.x, 1.0f);
  spline_position(path, 4, 1, 1.0f, &p);
  EXPECT_EQ(p.x, 3.0f);
  // Interior: P0..P3 = knots 0..3 at t = 0.25. By hand: x = 0.5 * (2 + 3/4 + 0/16 + 1/64) and
  // y = 0.5 * (4 + 3/4 + 1/16 - 2/64).
  spline_position(path, 4, 1, 0.25f, &p);
  // The t squared term vanishes for x because 2*0 - 5*1 + 4*3 - 7 = 0.
  EXPECT_FLOAT_EQ(p.x, 1.3828125f);
  EXPECT_FLOAT_EQ(p.y, 2.390625f);
}

TEST(Spline, BadArgumentsLeaveTheResultUntouched) {
  const vector2d path[3] = {{0, 0}, {1, 1}, {2, 0}};
  struct {
    const vector2d *knots;
    int n, k;
    float t;
  } cases[] = {{nullptr, 3, 0, 0.5f}, {path, 1, 0, 0.5f},  {path, 11, 0, 0.5f}, {path, 3, 3, 0.5f},
               {path, 3, -1, 0.5f},   {path, 3, 0, -0.1f}, {path, 3, 0, 1.5f}};
  const std::string log = logged_asserts([&] {
    for (auto &c : cases) {
      vector2d p{-5, -5};
      spline_position(c.knots, c.n, c.k, c.t, &p);
      EXPECT_EQ(p.x, -5.0f);
      EXPECT_EQ(p.y, -5.0f);
    }
    spline_position(path, 3, 0, 0.5f, nullptr);
  });
  EXPECT_NE(log.find("ASSERT( out_pos )"), std::string::npos) << log;
  EXPECT_NE(log.find("num_knots >= min_spline_knots && num_knots <= max_spline_knots"), std::string::npos) << log;
}

}  // namespace
