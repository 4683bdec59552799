#include "storage/room_index.h"

#include <algorithm>

void CRoomIndex::Grow(std::uint32_t k) {
  std::uint32_t leaves = std::max<std::uint32_t>(mLeaves, 64);
  while (leaves <= k) leaves *= 2;
  std::vector<std::uint16_t> nodes(2 * std::size_t(leaves), 0);
  for (std::uint32_t j = 0; j < mLeaves; ++j) nodes[leaves + j] = mNodes[mLeaves + j];
  for (std::uint32_t i = leaves; i-- > 1;) nodes[i] = std::max(nodes[2 * i], nodes[2 * i + 1]);
  mNodes.swap(nodes);
  mLeaves = leaves;
}
