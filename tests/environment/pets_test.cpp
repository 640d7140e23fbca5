// Pets: the saved record, loading refusals, list removal, texture slots and following.
#include <gtest/gtest.h>

#include <cstring>

#include "../support/assert_log.h"
#include "core/ec_random.h"
#include "objects_fixture.h"
#include "units/g_client.h"

namespace {

// The whole unit record and the pet's own part have separate sizes, 624 and 76 bytes. Both are
// pinned because a changed field would shift what is read back from a saved pet.
TEST_F(objects_test, APetRecordIsSixHundredTwentyFourBytesAndRoundTripsItsPetPart) {
  EXPECT_EQ(ambient_unit_record_size, 624);
  unit *player = make_player(100.5f, 99.9999f);
  draws_since();
  const uint32_t id = ambient_spawn(0, player->id, &player->position, test_flying_pet);
  ASSERT_NE(id, invalid_id);
  EXPECT_EQ(draws_since(), 2);  // facing, bob phase
  unit *pet = unit_from_id(id);
  EXPECT_FLOAT_EQ(pet->position.y, 99.9999f - 2.5f);
  EXPECT_TRUE(pet->flags & unit_flag_airborne);
  EXPECT_EQ(pet->data_version, 1);
  // Two values are set by hand so that a load which left its own starting values in place would
  // fail the byte comparison below.
  ambient_cd(pet)->bob_phase = 1.25f;
  ambient_cd(pet)->bob_offset = 0.19f;
  uint8_t buffer[ambient_record_size];
  ASSERT_EQ(ambient_save(buffer, pet), 76);

  // The copy comes from unit_new(), not from a spawn, so it is the load itself that must link it
  // at the head of the pet list.
  unit *copy = unit_new(unit_type_ambient, test_flying_pet, 0);
  copy->position = vector2d{104.5f, 99.9999f};
  ASSERT_TRUE(ambient_load(buffer, ambient_record_size, copy));
  EXPECT_EQ(std::memcmp(copy->custom_data, buffer, ambient_record_size), 0);
  EXPECT_EQ(ambient_cd(copy)->reserved_44[7], invalid_id);
  EXPECT_EQ(ambient_pet_list[0], copy);
}

// Each case breaks just one rule: the type one past the end, the type below zero, or a record one
// byte short.
TEST_F(objects_test, APetLoadRefusesATruncatedRecordOrATypeBeyondItsTwentySixRows) {
  uint8_t buffer[ambient_record_size] = {};
  struct bad_case {
    int32_t type, size;
    const char *assertion;
  };
  const bad_case cases[] = {{num_ambient_types, ambient_record_size, "unit_class < num_ambient_types"},
                            {-1, ambient_record_size, "unit_class >= 0"},
                            {2, ambient_record_size - 1, "size >= ambient_record_size"}};
  for (const bad_case &c : cases) {
    unit *pet = unit_new(unit_type_ambient, c.type, 0);
    pet->position = vector2d{100.5f, 99.9999f};
    // This starts as true so that the false below must have come from ambient_load().
    bool loaded = true;
    const std::string log = logged_asserts([&] { loaded = ambient_load(buffer, c.size, pet); });
    EXPECT_FALSE(loaded);
    EXPECT_NE(log.find(c.assertion), std::string::npos) << log;
    // A refusal must happen before the pet is linked or takes a texture slot, as either would keep
    // pointing to the unit freed below.
    EXPECT_EQ(ambient_pet_list[0], nullptr);
    EXPECT_EQ(pet_texture_slot[0], invalid_id);
    unit_free(pet);
  }
}

// A new pet flags the one before it, but a flagged pet keeps its place in the list and its slot
// until it is freed. Three spawns therefore give the chain pc, pb, pa and fill slots 0 to 2.
TEST_F(objects_test, ASecondPetFlagsTheFirstAndFreeingUnlinksEachPetWhereItStands) {
  unit *player = make_player(100.5f, 99.9999f);
  const uint32_t a = ambient_spawn(0, player->id, &player->position, 1);
  const uint32_t b = ambient_spawn(0, player->id, &player->position, 2);
  EXPECT_TRUE(unit_from_id(a)->flags & unit_flag_delete);
  const uint32_t c = ambient_spawn(0, player->id, &player->position, 4);
  unit *pa = unit_from_id(a), *pb = unit_from_id(b), *pc = unit_from_id(c);
  ASSERT_EQ(ambient_pet_list[0], pc);
  ASSERT_EQ(pc->type_next, pb);
  ASSERT_EQ(pb->type_next, pa);
  EXPECT_EQ(pet_texture_slot[2], c);

  // The invented id 999 occupies the last free slot, so the next spawn has to fail without a real
  // fourth pet.
  pet_texture_slot[3] = 999;  // a fifth pet finds no slot: it is not made at all
  const int32_t units = num_units;
  uint32_t spare = 0;
  const std::string log = logged_asserts([&] { spare = ambient_spawn(0, player->id, &player->position, 5); });
  EXPECT_NE(log.find("texture_slot < ambient_texture_slots"), std::string::npos);
  EXPECT_EQ(spare, invalid_id);
  // The failed spawn must give back the unit it had started on, or the count would grow by one
  // with each attempt.
  EXPECT_EQ(num_units, units);
  EXPECT_EQ(ambient_pet_list[0], pc);
  pet_texture_slot[3] = invalid_id;
  pc->flags &= ~unit_flag_delete;

  ambient_do_delete(0, pa);  // the tail: the head's successor stays
  EXPECT_EQ(ambient_pet_list[0], pc);
  EXPECT_EQ(pc->type_next, pb);
  EXPECT_EQ(pb->type_next, nullptr);
  EXPECT_EQ(pet_texture_slot[0], invalid_id);
  // Now the head is removed, so the list itself has to move on to pb, where removing the tail
  // above changed only the link before it.
  ambient_do_delete(0, pc);
  EXPECT_EQ(ambient_pet_list[0], pb);
  // Deleting by id only marks the pet. The second call frees the marked ones and empties their
  // slots.
  ambient_delete(pb->id);
  ambient_delete_flagged();
  EXPECT_EQ(ambient_pet_list[0], nullptr);
  for (uint32_t s : pet_texture_slot) EXPECT_EQ(s, invalid_id);
}

TEST_F(objects_test, APetIsWarpedOnlyWhenFarAcrossTheWrapAndNotWhileItsPlayerIsInTheAir) {
  unit *player = make_player(3.5f, 99.9999f);
  const uint32_t id = ambient_spawn(0, player->id, &player->position, 1);
  unit *pet = unit_from_id(id);
  // The distance is 99.9999 - 93.9999 = 6 rows and 3.5 + 512 - 506.5 = 9 columns, which is still
  // near enough. Counted without the wrap it would be 503 columns.
  const vector2d near{506.5f, 93.9999f};
  dungeon_warp_unit(pet, &near);
  EXPECT_FALSE(ambient_check_warp(pet, player));  // 6 rows, 9 columns across the seam
  const vector2d far{506.5f, 92.9999f};
  dungeon_warp_unit(pet, &far);
  player->flags |= unit_flag_airborne;
  // True means that the pet is far enough away, not that it was moved: with 7 rows between them it
  // stays put until its player has landed.
  EXPECT_TRUE(ambient_check_warp(pet, player));
  EXPECT_EQ(pet->position.y, far.y);
  player->flags &= ~unit_flag_airborne;
  EXPECT_TRUE(ambient_check_warp(pet, player));
  EXPECT_EQ(pet->position.x, player->position.x);
  EXPECT_EQ(pet->position.y, player->position.y);
}

TEST_F(objects_test, AWalkingPetNearItsTargetIdlesWithoutMoving) {
  fill(0, 0, 100, 512, 102, test_tile_dirt);
  unit *player = make_player(100.5f, 99.9999f);
  const uint32_t id = ambient_spawn(0, player->id, &player->position, 1);
  unit *pet = unit_from_id(id);
  // The pet stands 0.2 columns from its target, close enough to count as arrived.
  const vector2d near{99.2f, 99.9999f};  // the target is 1.5 behind the player: x 99.0
  dungeon_warp_unit(pet, &near);
  ambient_do_follow(pet, player);
  // The position is compared exactly, since even tiny corrections would make a resting pet jitter.
  EXPECT_EQ(pet->position.x, near.x);
  EXPECT_EQ(pet->position.y, near.y);
  EXPECT_EQ(pet->anim->num_frames, 6);  // idle
}

}  // namespace
