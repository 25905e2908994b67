import { useEffect, useState } from "react";
import { currentPlatform, subscribePlatform, type Platform } from "./platform";

export function usePlatform(): Platform {
  const [platform, setPlatform] = useState(currentPlatform);
  useEffect(() => subscribePlatform(setPlatform), []);
  return platform;
}
